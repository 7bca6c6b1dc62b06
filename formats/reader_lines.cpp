#include "formats/reader_lines.hpp"

#include <charconv>
#include <cmath>

#include "chem/periodic_table.hpp"
#include "formats/shown.hpp"

namespace adductprep {

std::optional<std::string_view> take_line(TextLines& lines) {
    if (lines.pos >= lines.text.size()) return std::nullopt;
    const std::size_t start = lines.pos;
    std::size_t end = lines.text.find('\n', start);
    if (end == std::string_view::npos) {
        end = lines.text.size();
        lines.pos = end;
    } else {
        lines.pos = end + 1;
    }
    std::string_view line = lines.text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lines.number;
    return line;
}

bool only_blanks_left(const TextLines& lines) {
    for (std::size_t i = lines.pos; i < lines.text.size(); ++i) {
        const char c = lines.text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

std::vector<std::string_view> blank_separated(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::string_view trimmed_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<double> strict_number(std::string_view field) {
    // from_chars takes a minus but no plus; it also takes "inf" and "nan",
    // which the first-character check keeps out.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    const std::string_view digits = !field.empty() && field.front() == '-' ? field.substr(1) : field;
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> strict_integer(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    return value;
}

Symbol symbol_of_number(int number) {
    const std::string_view standard = standard_symbol(number);
    Symbol symbol = {' ', ' '};
    for (std::size_t i = 0; i < standard.size() && i < symbol.size(); ++i) symbol[i] = standard[i];
    return symbol;
}

std::string failure_message(std::string_view name, std::string_view label, const Error& failure) {
    std::string file = escaped(name);
    file.insert(file.begin(), '\'');
    file += '\'';
    const std::string where = failure.kind == ErrorKind::end_of_file
                                  ? "end of file on " + file + " after line " + decimal(failure.line)
                                  : file + ", line " + decimal(failure.line);
    return where + " (read as " + std::string(label) + "): " + failure.reason;
}

std::string quoted_name(std::string_view name) {
    std::string shown = escaped(name);
    shown.insert(shown.begin(), '\'');
    shown += '\'';
    return shown;
}

std::string found(std::string_view field) { return quoted_escaped(field, 40); }

}  // namespace adductprep
