#pragma once
// Words of a line of text, for the plain line formats read back from other
// programs (xtb's outputs and inputs, the relaxation cache): blank-separated
// words and numbers that must be the whole word.
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace adductprep {

// `text` without blanks, tabs and carriage returns at either end.
inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The next blank-separated word of `text`, taken off its front.
inline std::string_view next_word(std::string_view& text) {
    text = trimmed(text);
    const auto end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return word;
}

// The number `word` spells, all of it ("1.5x" is none).
template <typename Number = double>
std::optional<Number> whole_word_number(std::string_view word) {
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace adductprep
