#include "formats/csv.hpp"

#include <charconv>

namespace adductprep {

namespace {

// "-12.5", "1e-3": a number as this program writes one, which a spreadsheet
// reads as a number, never a formula.
bool is_number(std::string_view field) {
    if (field.find_first_not_of("0123456789.-+eE") != std::string_view::npos) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc{} && end == field.data() + field.size();
}

// The characters that make a spreadsheet read a cell as a formula, after
// the OWASP advice on CSV injection. A text that already begins with the
// apostrophe followed by one of them is guarded too, so that reading the
// field back takes off exactly what writing it added.
bool needs_formula_guard(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == '\'') ++i;
    if (i == field.size()) return false;
    switch (field[i]) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r': return !is_number(field);
        default: return false;
    }
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
    const bool guarded = needs_formula_guard(field);
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (guarded) out += '\'';
        out += field;
        return;
    }
    out += '"';
    if (guarded) out += '\'';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csv_field_text(std::string field) {
    if (!field.empty() && field.front() == '\'' && needs_formula_guard(std::string_view(field).substr(1)))
        field.erase(0, 1);
    return field;
}

}  // namespace adductprep
