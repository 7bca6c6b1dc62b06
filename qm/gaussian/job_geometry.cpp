/*
 * Reads the first job's Cartesian geometry back from a Gaussian input text. A line cursor walks
 * the text and counts line numbers, small helpers trim lines, split fields and parse bounded
 * numbers, and read_job_geometry steps in order through the Link 0 lines, route, title, charge and
 * multiplicity line, and atom lines. The first line that breaks this order ends the read with an
 * Error naming that line's number.
 */
#include "qm/gaussian/job_geometry.hpp"

#include <charconv>
#include <cctype>
#include <cmath>

namespace adductprep {

namespace {

// `at` is the byte offset where the next unread line starts.
struct Lines {
    std::string_view text;
    std::size_t at = 0;
    long number = 0;  // of the line last taken
};

// A trailing '\r' is dropped so CRLF files read alike. For "a\nb", the calls give "a", then "b"
// (which leaves at at 4, past the size 3), then false; a final '\n' yields no extra empty line.
bool next_line(Lines& lines, std::string_view& line) {
    if (lines.at >= lines.text.size()) return false;
    const std::size_t end = lines.text.find('\n', lines.at);
    const std::size_t stop = end == std::string_view::npos ? lines.text.size() : end;
    line = lines.text.substr(lines.at, stop - lines.at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.at = stop + 1;
    ++lines.number;
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return line;
}

// Fields separated by blanks or commas (Gaussian accepts either).
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (is_blank(line[i]) || line[i] == ',')) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]) && line[i] != ',') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Angstrom; larger is a damaged file, and would not fit the page's integers.
constexpr double max_coordinate = 1e6;

// from_chars takes no leading '+', so it is skipped by hand. "+1.5" reads as 1.5, while "1.5x" is
// refused because the parse must reach the field's end.
bool read_number(std::string_view field, double& value) {
    const char* first = field.data();
    const char* last = first + field.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    // from_chars also reads "nan" and "inf"; no coordinate is that far out.
    return result.ec == std::errc() && result.ptr == last && std::abs(value) < max_coordinate;
}

// An empty file has no line to name: its first.
Error problem(const Lines& lines, std::string reason) {
    // The number of the line last taken, or 1 when no line was taken.
    return {lines.number > 0 ? lines.number : 1, std::move(reason)};
}

}  // namespace

std::variant<JobGeometry, Error> read_job_geometry(std::string_view text) {
    Lines lines{text};
    std::string_view line;
    // Link 0 commands, then the route's first line.
    for (;;) {
        if (!next_line(lines, line)) return problem(lines, "the file ends before the route line ('#')");
        const std::string_view content = trimmed(line);
        // Blank lines before the route are skipped too.
        if (content.empty() || content.front() == '%') continue;
        if (content.front() == '#') break;
        return problem(lines, "expected the route line ('#') or a Link 0 line ('%')");
    }
    // The rest of the route, then the title, each ended by a blank line.
    for (const char* section : {"route", "title"}) {
        // The route's '#' line is already taken, so this reads its continuation lines up to the
        // blank line, then the title up to the next.
        for (;;) {
            if (!next_line(lines, line))
                return problem(lines, std::string("the file ends inside the ") + section + " section");
            if (trimmed(line).empty()) break;
        }
    }
    if (!next_line(lines, line)) return problem(lines, "the file ends before the charge and multiplicity line");
    {
        const auto fields = fields_of(line);
        // Both fields are parsed only to check that they are numbers, as in "0 1" or "0,1"; the
        // values are not kept.
        double value = 0;
        if (fields.size() < 2 || !read_number(fields[0], value) || !read_number(fields[1], value))
            return problem(lines, "expected the charge and the multiplicity");
    }
    JobGeometry geometry;
    while (next_line(lines, line)) {
        const std::string_view content = trimmed(line);
        if (content.empty() || content.starts_with("--Link1--")) break;
        const auto fields = fields_of(content);
        // Leading letters form the element: "C12" gives "C", and a label starting with a digit
        // gives no letters and is refused.
        std::size_t letters = 0;
        while (letters < fields[0].size() && std::isalpha(static_cast<unsigned char>(fields[0][letters]))) ++letters;
        Vec3 p;
        if (fields.size() != 4 || letters == 0 || !read_number(fields[1], p.x) || !read_number(fields[2], p.y) ||
            !read_number(fields[3], p.z))
            return problem(lines, "expected an atom: an element symbol and three Cartesian coordinates");
        geometry.symbols.emplace_back(fields[0].substr(0, letters));
        geometry.positions.push_back(p);
    }
    // The error names the line that ended the atoms, such as the blank line right after the charge
    // line.
    if (geometry.symbols.empty()) return problem(lines, "the molecule specification holds no atom");
    return geometry;
}

}  // namespace adductprep
