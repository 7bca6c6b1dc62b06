#pragma once
// The page `adductprep report` writes: every row of a scan's manifest, the
// geometry of each job file for a 3D view, and the affinities once `collect`
// has run, in one self-contained HTML file (viewer and data inlined).
// Pure functions: the command reads the files and writes the page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qm/job.hpp"
#include "formats/csv_table.hpp"

namespace adductprep {

// The manifest columns the page needs; any others are shown as they are.
inline constexpr std::string_view report_manifest_columns[] = {
    "file", "molecule", "kind", "site", "group", "removed_hydrogen", "closest_contact", "status", "message"};

struct ReportInput {
    std::string folder;                     // as given on the command line, shown on the page
    CsvTable manifest;                      // manifest.csv, read by column name
    std::vector<std::optional<JobGeometry>> geometries;  // one per manifest row: its job file's first job
    std::vector<std::string> notes;         // one per manifest row: why a written row has no geometry
    std::optional<CsvTable> affinities;     // affinities.csv, after collect
    std::optional<CsvTable> species;        // species.csv, after collect
};

// What the 3D view marks for one row; atom places are 0-based in the job
// file's order, -1 where there is nothing to mark.
struct RowView {
    int site = -1;            // the site atom in the row's own geometry
    int added_from = -1;      // the first added atom; the added atoms run to the end
    int contact_placed = -1;  // the closest contact: the atom the run placed or moved
    int contact_other = -1;   //   and the atom it comes closest to
    int free = -1;            // the manifest row of the free molecule (the base row of the same molecule)
    int free_site = -1;       // the site atom in the free molecule
    int free_removed = -1;    // the hydrogen an anion or a replacement lost, in the free molecule
};

// The first of `report_manifest_columns` the manifest lacks, if any.
std::optional<std::string> missing_manifest_column(const CsvTable& manifest);

// One view per manifest row. Needs every column of `report_manifest_columns`.
std::vector<RowView> row_views(const CsvTable& manifest, const std::vector<std::optional<JobGeometry>>& geometries);

// For each manifest row, the row of `table` (affinities.csv or species.csv)
// that describes the same job: by the `file` column when both have one, else
// by molecule, kind, site and group; -1 where none does. `unmatched` counts
// the table's rows that match no manifest row. Nothing when the table has
// neither key.
std::optional<std::vector<int>> match_rows(const CsvTable& manifest, const CsvTable& table, std::size_t& unmatched);

// The whole page. `program` names the program and its version.
std::string report_html(const ReportInput& input, std::string_view program);

}  // namespace adductprep
