#include "workflow/report_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "io/atomic_file.hpp"
#include "io/console.hpp"
#include "workflow/manifest.hpp"
#include "workflow/reaction_energies.hpp"
#include "workflow/report.hpp"
#include "workflow/scan_folder.hpp"
#include "io/status.hpp"
#include "io/whole_file.hpp"
#include "formats/shown.hpp"
#include "qm/programs.hpp"

namespace adductprep {

namespace {

constexpr std::string_view page_name = "report.html";

// A table of collect's beside the manifest: nothing when the file does not
// exist, a message and false when it can not be read or is malformed.
bool read_collected(const CommandEvents& events, const std::string& dir, std::string_view name, const CsvTable& manifest,
                    std::optional<CsvTable>& table) {
    const std::string path = joined_path(dir, std::string(name));
    auto content = read_whole_file(path);
    if (auto* error = std::get_if<int>(&content)) {
        if (*error == ENOENT) return true;
        events.problem("can not read '" + path + "': " + read_error_text(*error));
        return false;
    }
    auto parsed = parse_csv_table(std::get<std::string>(content));
    if (auto* problem = std::get_if<Error>(&parsed)) {
        events.problem(path + " line " + std::to_string(problem->line) + ": " + problem->reason);
        return false;
    }
    std::size_t unmatched = 0;
    if (!match_rows(manifest, std::get<CsvTable>(parsed), unmatched)) {
        events.problem(path + " line 1: neither a 'file' column nor the columns molecule, kind, site and group");
        return false;
    }
    table = std::move(std::get<CsvTable>(parsed));
    return true;
}

}  // namespace

int report_folder(const std::string& dir, std::string_view generator, const CommandEvents& events) {
    const std::string manifest_path = joined_path(dir, "manifest.csv");
    // The rows as collect reads them: a row it refuses (a file outside the
    // folder) is refused here too, and names are shown as written.
    auto read = read_folder_manifest(manifest_path);
    if (auto* problem = std::get_if<std::string>(&read)) {
        events.problem(*problem);
        return status_bad_manifest;
    }
    const auto& rows = std::get<std::vector<ManifestRow>>(read);
    if (const auto problem = programs_problem(rows, true)) {
        events.problem(manifest_path + " " + *problem);
        return status_bad_manifest;
    }
    ReportInput input;
    input.folder = dir;
    input.manifest = manifest_table(rows);
    if (const auto missing = missing_manifest_column(input.manifest)) {
        events.problem(manifest_path + " line 1: no column '" + *missing + "'");
        return status_bad_manifest;
    }
    const std::size_t file_column = *input.manifest.column("file");
    const std::size_t status_column = *input.manifest.column("status");
    std::size_t with_geometry = 0, refused = 0, without = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = input.manifest.rows[i];
        input.geometries.emplace_back();
        input.notes.emplace_back();
        if (row[status_column] == "refused") ++refused;
        if (row[status_column] != "written" || row[file_column].empty()) continue;
        const std::string path = joined_path(dir, row[file_column]);
        auto job = read_whole_file(path);
        if (auto* error = std::get_if<int>(&job)) {
            input.notes.back() = "can not read " + row[file_column] + ": " + read_error_text(*error);
            events.problem("can not read '" + path + "': " + read_error_text(*error));
            ++without;
            continue;
        }
        auto geometry = program_of_row(rows[i])->read_job_file(std::get<std::string>(job)).geometry;
        if (auto* problem = std::get_if<Error>(&geometry)) {
            input.notes.back() = row[file_column] + " line " + std::to_string(problem->line) + ": " + problem->reason;
            events.problem(path + " line " + std::to_string(problem->line) + ": " + problem->reason);
            ++without;
            continue;
        }
        input.geometries.back() = std::move(std::get<JobGeometry>(geometry));
        ++with_geometry;
    }
    if (!read_collected(events, dir, "affinities.csv", input.manifest, input.affinities) ||
        !read_collected(events, dir, "species.csv", input.manifest, input.species))
        return status_bad_manifest;

    const std::string page_path = joined_path(dir, std::string(page_name));
    if (const auto error = write_file_atomically(page_path, report_html(input, generator))) {
        events.problem(error->reason);
        return exit_status(error->kind);
    }
    std::string summary = "wrote " + page_path + ": " + std::to_string(input.manifest.rows.size()) + " row(s), " +
                          std::to_string(with_geometry) + " in 3D, " + std::to_string(refused) + " refused";
    if (without > 0) summary += ", " + std::to_string(without) + " job file(s) unreadable";
    summary += input.affinities ? ", energies from affinities.csv\n" : ", no affinities.csv yet\n";
    if (!events.print(summary)) {
        events.problem(std::string("can not write standard output: ") + std::strerror(errno));
        return status_file_error;
    }
    return status_ok;
}

}  // namespace adductprep
