#include "workflow/collect.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "workflow/affinity_svg.hpp"
#include "workflow/affinity_table.hpp"
#include "io/atomic_file.hpp"
#include "io/console.hpp"
#include "workflow/checked_output.hpp"
#include "workflow/job_outputs.hpp"
#include "formats/shown.hpp"
#include "workflow/manifest.hpp"
#include "workflow/scan_folder.hpp"
#include "workflow/scan_state.hpp"
#include "workflow/reaction_energies.hpp"
#include "io/whole_file.hpp"
#include "qm/programs.hpp"
#include "io/status.hpp"

namespace adductprep {

namespace {

}  // namespace

int collect_folder(const std::string& dir, SvgUnits units, bool mixed_settings, const CommandEvents& events) {
    auto read = read_scan_folder(dir);
    if (auto* problem = std::get_if<std::string>(&read)) {
        events.problem(*problem);
        return status_bad_manifest;
    }
    const std::string& manifest_path = std::get<ScanFolderRows>(read).manifest_path;
    const auto& rows = std::get<ScanFolderRows>(read).rows;
    if (const auto problem = programs_problem(rows, mixed_settings)) {
        events.problem(manifest_path + " " + *problem +
                       (problem->starts_with("mixes") ? "; give --mixed-settings to collect them in one table" : ""));
        return status_bad_manifest;
    }
    if (const auto problem = mixed_settings_problem(rows); problem && !mixed_settings) {
        events.problem(manifest_path + " " + *problem + "; give --mixed-settings to collect them in one table");
        return status_bad_manifest;
    }
    std::vector<SpeciesEnergy> energies;
    std::vector<char> buffer;
    for (const ManifestRow& row : rows) {
        if (row.status != "written") {
            energies.emplace_back();
            continue;
        }
        energies.push_back(read_checked_output(dir, row, *program_of_row(row), buffer).energy);
        const SpeciesEnergy& e = energies.back();
        if (e.status == status_unreadable || e.status == status_failed || e.status == status_mismatch ||
            e.status == status_stale || e.status == status_missing_job_file)
            events.problem(e.message);
    }
    std::vector<Reaction> table = reactions(rows, energies);
    rank_reactions(table);
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"species.csv", species_table_text(rows, energies)},
          {"affinities.csv", affinity_table_text(table)},
          {"affinities.svg", affinity_svg_text(table, units, folder_program(rows))}}) {
        if (const auto error = write_file_atomically(joined_path(dir, name), text)) {
            events.problem(error->reason);
            return status_file_error;
        }
    }
    std::map<std::string, int> counts;
    for (const Reaction& r : table) ++counts[r.status];
    std::string summary = "wrote " + joined_path(dir, "species.csv") + ", " + joined_path(dir, "affinities.csv") + " and " +
                          joined_path(dir, "affinities.svg") + ": " +
                          std::to_string(table.size()) + " row(s)";
    for (const auto& [status, count] : counts) summary += ", " + std::to_string(count) + " " + status;
    summary += '\n';
    // The table is written; a summary that can not be shown must still not pass for success.
    if (!events.print(summary)) {
        events.problem(std::string("can not write standard output: ") + std::strerror(errno));
        return status_file_error;
    }
    return status_ok;
}

}  // namespace adductprep
