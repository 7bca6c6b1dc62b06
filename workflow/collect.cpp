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

std::string joined(const std::string& dir, const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string stem_of(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot);
}

// "neither x.log nor x.out exists": the output names a job file's stem leads to.
std::string missing_outputs_text(const std::string& stem, const Program& program) {
    const auto& extensions = program.output_extensions;
    if (extensions.size() == 1) return stem + std::string(extensions.front()) + " does not exist";
    std::string text = "neither ";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) text += i + 1 == extensions.size() ? " nor " : ", ";
        text += stem + std::string(extensions[i]);
    }
    return text + " exists";
}

// The energies of one written job, from its .log or else its .out, once the
// output is found to belong to the job; none when the job file is gone or
// the output is stale.
SpeciesEnergy energy_of_job(const std::string& dir, const ManifestRow& row, const Program& program,
                            std::vector<char>& buffer) {
    const FoundOutput found = find_job_output(dir, row, program);
    if (!found.problem.empty()) {
        SpeciesEnergy unusable = without_energy(found.problem, found.message);
        unusable.output = found.output;
        return unusable;
    }
    const std::string stem = stem_of(row.file);
    for (const std::string_view extension : program.output_extensions) {
        const std::string name = stem + std::string(extension);
        auto read = program.read_output_file(joined(dir, name), buffer);
        if (auto* error = std::get_if<Error>(&read)) {
            if (error->system_error == ENOENT) continue;
            SpeciesEnergy unread = without_energy(
                status_unreadable, error->system_error == 0 ? name + " is not a regular file"
                                                            : "can not read " + name + ": " + error->reason);
            unread.output = name;
            return unread;
        }
        const OutputLog& log = std::get<OutputLog>(read);
        SpeciesEnergy energy = species_energy(log, name, program);
        energy.output = name;
        if (energy.status != status_ok_text) return energy;
        auto job_text = read_whole_file(joined(dir, row.file));
        std::optional<std::string> mismatch;
        if (auto* error = std::get_if<int>(&job_text))
            mismatch = name + ": the job file " + row.file + " can not be read (" + read_error_text(*error) +
                       "), so the output can not be checked";
        else
            mismatch = output_mismatch(log, program.read_job_file(std::get<std::string>(job_text)).facts, row, name);
        if (!mismatch) return energy;
        // Nothing from an output that is not the job's reaches a table.
        SpeciesEnergy rejected = without_energy(status_mismatch, *mismatch);
        rejected.output = name;
        return rejected;
    }
    return without_energy(status_missing_output, missing_outputs_text(stem, program));
}

}  // namespace

int collect_folder(const std::string& dir, SvgUnits units, bool mixed_settings, const CommandEvents& events) {
    // An unfinished scan may have left the old manifest, or none yet.
    struct stat marker {};
    if (::lstat(joined(dir, std::string(scan_marker_name)).c_str(), &marker) == 0) {
        events.problem(interrupted_scan_message(dir));
        return status_bad_manifest;
    }
    const std::string manifest_path = joined(dir, "manifest.csv");
    auto read = read_folder_manifest(manifest_path);
    if (auto* problem = std::get_if<std::string>(&read)) {
        events.problem(*problem);
        return status_bad_manifest;
    }
    const auto& rows = std::get<std::vector<ManifestRow>>(read);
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
        energies.push_back(energy_of_job(dir, row, *program_of_row(row), buffer));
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
        if (const auto error = write_file_atomically(joined(dir, name), text)) {
            events.problem(error->reason);
            return status_file_error;
        }
    }
    std::map<std::string, int> counts;
    for (const Reaction& r : table) ++counts[r.status];
    std::string summary = "wrote " + joined(dir, "species.csv") + ", " + joined(dir, "affinities.csv") + " and " +
                          joined(dir, "affinities.svg") + ": " +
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
