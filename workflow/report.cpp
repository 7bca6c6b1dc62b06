/*
 * Builds one self-contained HTML report page from the manifest table, the per-row job geometries
 * and two optional tables (affinities and species). row_views turns each manifest row's 1-based
 * atom numbers into 0-based places in its job geometry and in its molecule's base geometry.
 * match_rows pairs the rows of another table with manifest rows. report_html serialises all of
 * this as one JSON object and places it in the page ahead of the viewer and page scripts.
 * columns_of dereferences each manifest column lookup without checking; missing_manifest_column
 * reports the first absent name from report_manifest_columns.
 */
#include "workflow/report.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "workflow/report_assets.hpp"
#include "formats/json_text.hpp"

namespace adductprep {

namespace {

// The atoms a group adds to the job file after the molecule's own: the
// bonding atom, and for a boron group its three substituents.
int added_atom_count(std::string_view group) {
    // Any other group adds no atoms; the 0 makes row_views leave added_from untouched.
    if (group == "H" || group == "Li") return 1;
    if (group == "BH3" || group == "BF3") return 4;
    return 0;
}

// A positive atom number, or 0.
int atom_number(std::string_view text) {
    // from_chars accepts no leading blank, no plus sign and no trailing text, so "7a", " 7" and an
    // overflowing number all give 0, as do 0 and negatives; "12" gives 12.
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1) return 0;
    return value;
}

// "2.318 F14-H7": the two job-file numbers (14, 7), or zeros.
std::pair<int, int> contact_atoms(std::string_view contact) {
    // For "2.318 F14-H7" the text after the first blank is "F14-H7", split at the dash into "F14"
    // and "H7". Each label drops its leading letters and keeps the number, giving (14, 7). Text
    // with no blank or no dash gives (0, 0), and so does a label with no leading letter, such as
    // "14".
    const std::size_t blank = contact.find(' ');
    if (blank == std::string_view::npos) return {0, 0};
    const std::string_view pair = contact.substr(blank + 1);
    const std::size_t dash = pair.find('-');
    if (dash == std::string_view::npos) return {0, 0};
    const auto number_of = [](std::string_view label) {
        std::size_t letters = 0;
        while (letters < label.size() && ((label[letters] >= 'A' && label[letters] <= 'Z') ||
                                          (label[letters] >= 'a' && label[letters] <= 'z')))
            ++letters;
        return letters == 0 ? 0 : atom_number(label.substr(letters));
    };
    return {number_of(pair.substr(0, dash)), number_of(pair.substr(dash + 1))};
}

// A 1-based atom number as a 0-based place among `count` atoms, or -1.
int place(int number, std::size_t count) {
    // Among 5 atoms, 1 gives 0 and 5 gives 4, while 0 and 6 give -1.
    return number >= 1 && static_cast<std::size_t>(number) <= count ? number - 1 : -1;
}

struct Columns {
    std::size_t file, molecule, kind, site, group, removed, contact;
};

// Each lookup is dereferenced unchecked, so every one of these seven columns has to exist in the
// manifest.
Columns columns_of(const CsvTable& manifest) {
    return {*manifest.column("file"),    *manifest.column("molecule"),         *manifest.column("kind"),
            *manifest.column("site"),    *manifest.column("group"),            *manifest.column("removed_hydrogen"),
            *manifest.column("closest_contact")};
}

void append_integer(std::string& out, long long value) {
    char buffer[24];
    // A long long needs at most 20 characters with its sign, so 24 is enough and to_chars cannot
    // fail here.
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void append_string_array(std::string& out, const std::vector<std::string>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        append_json_string(out, values[i]);
    }
    out += ']';
}

// A table from collect, for the page: its header and, per manifest row, the
// matched row or null.
void append_matched_table(std::string& out, const CsvTable& manifest, const std::optional<CsvTable>& table,
                          std::string_view name) {
    // Writes null when there is no table or when match_rows cannot key it. Otherwise it writes one
    // entry per manifest row, either the matched row's cells or null. unmatched counts the table
    // rows that no manifest row took.
    std::size_t unmatched = 0;
    const auto matches = table ? match_rows(manifest, *table, unmatched) : std::nullopt;
    if (!matches) {
        out += "null";
        return;
    }
    out += "{\"file\":";
    append_json_string(out, name);
    out += ",\"unmatched\":";
    append_integer(out, static_cast<long long>(unmatched));
    out += ",\"columns\":";
    append_string_array(out, table->header);
    out += ",\"rows\":[";
    for (std::size_t i = 0; i < matches->size(); ++i) {
        if (i) out += ',';
        const int row = (*matches)[i];
        if (row < 0) out += "null";
        else append_string_array(out, table->rows[static_cast<std::size_t>(row)]);
    }
    out += "]}";
}

// Element symbols once, atoms as indices into them; coordinates in
// thousandths of an Angstrom (the page's 3D view needs no more).
void append_geometries(std::string& out, const std::vector<std::optional<JobGeometry>>& geometries) {
    // Symbols are listed in first-seen order. For example, a C,H,H geometry followed by an O,H
    // geometry gives elements [C,H,O] and atom lists [0,1,1] and [2,1]. Positions are written flat
    // as x,y,z per atom, so a coordinate of 1.2345 becomes 1235.
    std::map<std::string, int> element_index;
    std::vector<std::string> elements;
    std::string atoms = "[";
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        if (i) atoms += ',';
        if (!geometries[i]) {
            atoms += "null";
            continue;
        }
        const JobGeometry& g = *geometries[i];
        atoms += "[[";
        for (std::size_t a = 0; a < g.symbols.size(); ++a) {
            const auto [it, added] = element_index.try_emplace(g.symbols[a], static_cast<int>(elements.size()));
            if (added) elements.push_back(g.symbols[a]);
            if (a) atoms += ',';
            append_integer(atoms, it->second);
        }
        atoms += "],[";
        for (std::size_t a = 0; a < g.positions.size(); ++a) {
            const Vec3 p = g.positions[a];
            if (a) atoms += ',';
            append_integer(atoms, std::llround(p.x * 1000));
            atoms += ',';
            append_integer(atoms, std::llround(p.y * 1000));
            atoms += ',';
            append_integer(atoms, std::llround(p.z * 1000));
        }
        atoms += "]]";
    }
    atoms += ']';
    out += "\"elements\":";
    append_string_array(out, elements);
    out += ",\"atoms\":";
    out += atoms;
}

// Only &, < and > are replaced, which is all that text inside the pre element below needs.
std::string html_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

// Checks in the order of report_manifest_columns; returns nullopt when every column is there.
std::optional<std::string> missing_manifest_column(const CsvTable& manifest) {
    for (const std::string_view name : report_manifest_columns)
        if (!manifest.column(name)) return std::string(name);
    return std::nullopt;
}

// geometries is read at every manifest row index, so it must have one entry per row. base_of keeps
// the first base row of each molecule that has a geometry, because try_emplace ignores later ones.
std::vector<RowView> row_views(const CsvTable& manifest, const std::vector<std::optional<JobGeometry>>& geometries) {
    const Columns c = columns_of(manifest);
    std::map<std::string, int> base_of;  // molecule -> its base row
    for (std::size_t i = 0; i < manifest.rows.size(); ++i) {
        const auto& row = manifest.rows[i];
        if (row[c.kind] == "base" && !row[c.molecule].empty() && geometries[i])
            base_of.try_emplace(row[c.molecule], static_cast<int>(i));
    }
    std::vector<RowView> views(manifest.rows.size());
    for (std::size_t i = 0; i < manifest.rows.size(); ++i) {
        const auto& row = manifest.rows[i];
        RowView& view = views[i];
        const std::string& kind = row[c.kind];
        // Only these three kinds carry a site; for other kinds site and removed stay 0, so no site
        // place is set.
        const bool has_site = kind == "adduct" || kind == "anion" || kind == "replacement";
        const int site = has_site ? atom_number(row[c.site]) : 0;
        const int removed = has_site ? atom_number(row[c.removed]) : 0;
        // The base geometry still holds the removed hydrogen, so site and removed map straight to
        // places with no shift.
        if (has_site && !row[c.molecule].empty()) {
            if (const auto base = base_of.find(row[c.molecule]); base != base_of.end()) {
                view.free = base->second;
                const std::size_t free_count = geometries[static_cast<std::size_t>(base->second)]->symbols.size();
                view.free_site = place(site, free_count);
                view.free_removed = place(removed, free_count);
            }
        }
        // A row without a job geometry keeps only its free-molecule places; the rest of its view
        // stays at the defaults.
        if (!geometries[i]) continue;
        const std::size_t count = geometries[i]->symbols.size();
        // The job file leaves the removed hydrogen out: atoms after it move up one.
        if (site > 0) view.site = place(removed > 0 && removed < site ? site - 1 : site, count);
        const int added = kind == "adduct" || kind == "replacement" ? added_atom_count(row[c.group]) : 0;
        // The added atoms are the last ones in the job geometry. BF3 on 20 atoms gives added_from
        // 16, so places 16 to 19 are the added atoms. The strict comparison leaves at least one
        // molecule atom before them.
        if (added > 0 && static_cast<std::size_t>(added) < count) view.added_from = static_cast<int>(count) - added;
        const auto [placed, other] = contact_atoms(row[c.contact]);
        view.contact_placed = place(placed, count);
        view.contact_other = place(other, count);
        // The contact is kept only when both atoms are in range; if one is out, both are set to
        // -1.
        if (view.contact_placed < 0 || view.contact_other < 0) view.contact_placed = view.contact_other = -1;
    }
    return views;
}

// When the table has a file column, rows are keyed by file alone; otherwise they are keyed by
// molecule, kind, site and group. On a duplicate key the first table row wins. Several manifest
// rows may take the same table row.
std::optional<std::vector<int>> match_rows(const CsvTable& manifest, const CsvTable& table, std::size_t& unmatched) {
    const Columns c = columns_of(manifest);
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    std::map<Key, int> by_key;
    const auto file = table.column("file");
    const auto molecule = table.column("molecule"), kind = table.column("kind"), site = table.column("site"),
               group = table.column("group");
    if (!file && !(molecule && kind && site && group)) return std::nullopt;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        // In file mode the other three parts of the key are blank, so only the file name is
        // compared.
        const Key key = file ? Key{row[*file], "", "", ""} : Key{row[*molecule], row[*kind], row[*site], row[*group]};
        by_key.try_emplace(key, static_cast<int>(r));
    }
    std::vector<int> matches(manifest.rows.size(), -1);
    std::vector<bool> used(table.rows.size(), false);
    for (std::size_t i = 0; i < manifest.rows.size(); ++i) {
        const auto& row = manifest.rows[i];
        // An empty file name matches nothing, even when a table row also has an empty file.
        if (file && row[c.file].empty()) continue;
        const Key key = file ? Key{row[c.file], "", "", ""} : Key{row[c.molecule], row[c.kind], row[c.site], row[c.group]};
        if (const auto it = by_key.find(key); it != by_key.end()) {
            matches[i] = it->second;
            used[static_cast<std::size_t>(it->second)] = true;
        }
    }
    unmatched = 0;
    for (const bool u : used) unmatched += u ? 0 : 1;
    return matches;
}

std::string report_html(const ReportInput& input, std::string_view program) {
    // Each view is written below as seven integers in a fixed order, with -1 meaning not placed.
    const std::vector<RowView> views = row_views(input.manifest, input.geometries);
    std::string data = "{\"program\":";
    append_json_string(data, program);
    data += ",\"folder\":";
    append_json_string(data, input.folder);
    data += ",\"columns\":";
    append_string_array(data, input.manifest.header);
    data += ",\"rows\":[";
    for (std::size_t i = 0; i < input.manifest.rows.size(); ++i) {
        if (i) data += ',';
        append_string_array(data, input.manifest.rows[i]);
    }
    data += "],";
    append_geometries(data, input.geometries);
    data += ",\"views\":[";
    for (std::size_t i = 0; i < views.size(); ++i) {
        const RowView& v = views[i];
        if (i) data += ',';
        data += '[';
        bool first = true;
        for (const int value : {v.site, v.added_from, v.contact_placed, v.contact_other, v.free, v.free_site,
                                v.free_removed}) {
            if (!first) data += ',';
            first = false;
            append_integer(data, value);
        }
        data += ']';
    }
    data += "],\"notes\":";
    append_string_array(data, input.notes);
    data += ",\"energy\":";
    append_matched_table(data, input.manifest, input.affinities, "affinities.csv");
    data += ",\"species\":";
    append_matched_table(data, input.manifest, input.species, "species.csv");
    data += '}';

    std::string page;
    // The 65536 extra characters allow for the style, body, page script and licence. Reserving
    // only saves reallocation; the string still grows if the page is larger.
    page.reserve(data.size() + viewer_script().size() + 65536);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>adductprep report</title>\n<style>\n";
    page += report_page_style();
    page += "</style>\n</head>\n<body>\n";
    page += report_page_body();
    // The data first: the scripts below read it. Every string in it is
    // escaped so that nothing can end this element.
    page += "<script type=\"application/json\" id=\"report-data\">";
    page += data;
    page += "</script>\n<script>\n";
    page += viewer_script();
    page += "\n</script>\n<script>\n";
    page += report_page_script();
    // The licence text is escaped so that any < or & in it shows literally inside the pre element.
    page += "\n</script>\n<details class=\"licence\"><summary>The 3D viewer: 3Dmol.js, BSD licence</summary><pre>";
    page += html_escaped(viewer_licence());
    page += "</pre></details>\n</body>\n</html>\n";
    return page;
}

}  // namespace adductprep
