/*
 * Reads a scan folder's manifest into checked rows and answers questions about the programs those
 * rows name. read_scan_folder refuses a folder whose scan marker exists, then hands manifest.csv
 * to read_folder_manifest, which reads, parses and checks it, turning each failure into a message
 * naming the manifest. programs_problem and folder_program look only at rows whose status is
 * "written"; manifest_table lays the rows out under the manifest columns' names.
 */
#include "workflow/scan_folder.hpp"

#include <sys/stat.h>

#include "formats/shown.hpp"
#include "io/whole_file.hpp"
#include "workflow/reaction_energies.hpp"
#include "qm/programs.hpp"
#include "workflow/scan_state.hpp"

namespace adductprep {

// Each step stops at its first failure: a read error, then a parse error with its line number,
// then a check over all rows; only rows passing all three are returned.
std::variant<std::vector<ManifestRow>, std::string> read_folder_manifest(const std::string& manifest_path) {
    auto content = read_whole_file(manifest_path);
    if (auto* error = std::get_if<int>(&content)) return "can not read '" + manifest_path + "': " + read_error_text(*error);
    auto parsed = parse_manifest(std::get<std::string>(content));
    if (auto* error = std::get_if<Error>(&parsed))
        return manifest_path + " line " + std::to_string(error->line) + ": " + error->reason;
    auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    if (const auto problem = manifest_problem(rows)) return manifest_path + " " + *problem;
    return std::move(rows);
}

std::variant<ScanFolderRows, std::string> read_scan_folder(const std::string& folder) {
    const auto in_folder = [&folder](std::string_view name) {
        return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
    };
    struct stat marker {};
    // lstat does not follow a symlink, so a marker that is a dangling link still refuses the
    // folder, before the manifest is even opened.
    if (::lstat(in_folder(scan_marker_name).c_str(), &marker) == 0) return interrupted_scan_message(folder);
    ScanFolderRows read{in_folder("manifest.csv"), {}};
    auto rows = read_folder_manifest(read.manifest_path);
    if (auto* problem = std::get_if<std::string>(&rows)) return std::move(*problem);
    read.rows = std::get<std::vector<ManifestRow>>(std::move(rows));
    return read;
}

const Program* program_of_row(const ManifestRow& row) { return program_named(row.program); }

std::optional<std::string> programs_problem(const std::vector<ManifestRow>& rows, bool mixed) {
    const Program* first = nullptr;
    std::size_t first_row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows not written are skipped, so they may name any program, or an unknown one, without a
        // problem.
        if (rows[i].status != "written") continue;
        const Program* program = program_of_row(rows[i]);
        if (program == nullptr)
            return "row " + std::to_string(i + 1) + ": the program '" + on_one_line(rows[i].program) + "' is not " +
                   program_names();
        if (first == nullptr) {
            first = program;
            first_row = i + 1;
        } else if (program != first && !mixed) {
            return "mixes job files of different programs: row " + std::to_string(first_row) + " '" +
                   std::string(first->name) + "', row " + std::to_string(i + 1) + " '" + std::string(program->name) +
                   "'";
        }
    }
    return std::nullopt;
}

const Program& folder_program(const std::vector<ManifestRow>& rows) {
    for (const ManifestRow& row : rows)
        if (row.status == "written")
            if (const Program* program = program_of_row(row)) return *program;
    return default_program();
}

CsvTable manifest_table(const std::vector<ManifestRow>& rows) {
    CsvTable table;
    for (const ManifestColumn& column : manifest_columns) table.header.emplace_back(column.name);
    for (const ManifestRow& row : rows) {
        std::vector<std::string> fields;
        // Each column holds a pointer to a member of ManifestRow, so the fields come out in the
        // header's order.
        for (const ManifestColumn& column : manifest_columns) fields.push_back(row.*column.field);
        table.rows.push_back(std::move(fields));
    }
    return table;
}

}  // namespace adductprep
