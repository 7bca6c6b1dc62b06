#pragma once
// What a scan folder's manifest says about the programs of its rows, and the
// manifest as the table the report shows: the rows as the one manifest reader
// returns them (plain names, checked; values as written, without the
// apostrophe that keeps a spreadsheet from taking a name for a formula).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/csv_table.hpp"
#include "qm/program.hpp"
#include "workflow/manifest.hpp"

namespace adductprep {

// The rows of a folder's manifest.csv (at `manifest_path`) as collect and
// report take them: read whole, parsed by the one manifest reader and
// checked by manifest_problem; else the message, which names the manifest.
std::variant<std::vector<ManifestRow>, std::string> read_folder_manifest(const std::string& manifest_path);

// A scan folder as collect, submit and scan --start-from take it: refused
// while a scan is writing into it (its marker says so; the manifest may be
// the old one, or missing), else its manifest as read_folder_manifest
// reads it. The rows, or the message.
struct ScanFolderRows {
    std::string manifest_path;  // the folder's manifest.csv, as named in messages
    std::vector<ManifestRow> rows;
};
std::variant<ScanFolderRows, std::string> read_scan_folder(const std::string& folder);

// The program a row's job file is for; the default one for a row from a
// manifest that did not record it. Nothing for a name no program has.
const Program* program_of_row(const ManifestRow& row);

// Nothing when every written row names a known program and, unless `mixed`,
// the same one; else the problem, naming the rows (1-based, as in
// mixed_settings_problem).
std::optional<std::string> programs_problem(const std::vector<ManifestRow>& rows, bool mixed);

// The program of the written rows (the first one's, with mixed programs);
// the default one when there is none.
const Program& folder_program(const std::vector<ManifestRow>& rows);

// The rows as a table with the manifest's column names (the lines of the
// rows are not kept).
CsvTable manifest_table(const std::vector<ManifestRow>& rows);

}  // namespace adductprep
