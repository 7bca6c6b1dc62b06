/*
 * Splits a file's text into lines and words, compares words regardless of letter case, and parses
 * numbers. A TextLines value carries the position and line count between calls to take_line, which
 * the readers use to report lines.
 */
#include "formats/text.hpp"

#include <cmath>

namespace adductprep {

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::string_view word = next_word(text); !word.empty(); word = next_word(text)) words.push_back(word);
    return words;
}

std::optional<std::string_view> take_line(TextLines& lines) {
    if (lines.pos >= lines.text.size()) return std::nullopt;
    const std::size_t start = lines.pos;
    std::size_t end = lines.text.find('\n', start);
    // A last line without a newline is still returned. A text ending in a newline yields no empty
    // last line.
    if (end == std::string_view::npos) {
        end = lines.text.size();
        lines.pos = end;
    } else {
        lines.pos = end + 1;
    }
    std::string_view line = lines.text.substr(start, end - start);
    // Dropping one trailing carriage return lets files with CRLF line ends read the same as LF
    // files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The count rises once per line returned, so after each call it is the number of the line just
    // taken.
    ++lines.number;
    return line;
}

bool only_blanks_left(const TextLines& lines) {
    for (std::size_t i = lines.pos; i < lines.text.size(); ++i) {
        const char c = lines.text[i];
        if (!is_blank(c) && c != '\n') return false;
    }
    return true;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    TextLines all{text};
    while (const auto line = take_line(all)) lines.push_back(*line);
    return lines;
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::optional<double> strict_number(std::string_view word) {
    // from_chars takes a minus but no plus; it also takes "inf", "nan" and
    // "infinity", which the first-character check keeps out.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        // This rejects "+-1", which from_chars would otherwise read after the plus was dropped.
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    const std::string_view digits = !word.empty() && word.front() == '-' ? word.substr(1) : word;
    // Requiring a digit or a point first rejects "inf", "nan" and "-infinity" before from_chars
    // sees them.
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Trailing characters ("1.5x") and out-of-range values ("1e999", reported as an error by
    // from_chars) are both rejected.
    if (error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> printed_number(std::string_view word) {
    if (const auto value = strict_number(word)) return value;
    // This fallback adds only what from_chars reads that strict_number refused, such as "nan",
    // "inf" and "-inf". A leading plus is still rejected here.
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace adductprep
