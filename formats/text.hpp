#pragma once
// The text rules every reader of the program shares: lines, blanks, words,
// letter case and numbers. Readers of files (molecule files, job files read
// back, outputs of other programs, Slurm's answers) take them from here, so
// that they agree on what a blank is and on what a number looks like.
//
// A blank is a space, a tab or a carriage return. A carriage return is no
// content in any text the program reads: a file saved with CR LF line ends,
// or one whose CR a transfer doubled, reads as the same file with LF ones.
// A form feed, a vertical tab or any other control byte is not a blank: it
// stays in the word it stands in, where a reader refuses it.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace adductprep {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// True for an empty text and for one of blanks only.
constexpr bool is_blank_line(std::string_view text) {
    for (const char c : text)
        if (!is_blank(c)) return false;
    return true;
}

// `text` without blanks at either end.
constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The next blank-separated word of `text`, taken off its front; empty when
// only blanks are left.
constexpr std::string_view next_word(std::string_view& text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// The blank-separated words of `text`.
std::vector<std::string_view> words_of(std::string_view text);

// The text of a whole file handed out line by line. A line ends at a line
// feed; a carriage return just before it (or at the very end of the text)
// belongs to the line end. A line feed that ends the text starts no line.
struct TextLines {
    std::string_view text;
    std::size_t pos = 0;
    long number = 0;  // lines handed out so far: the 1-based number of the last one
};

std::optional<std::string_view> take_line(TextLines& lines);

// Nothing but blanks and line ends after the lines handed out.
bool only_blanks_left(const TextLines& lines);

// All the lines of `text`, as take_line hands them out.
std::vector<std::string_view> lines_of(std::string_view text);

// ASCII letter case; other bytes (UTF-8 ones included) stay as they are.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lower_case(std::string_view text);
// Equal but for the letter case of ASCII letters.
bool same_letters(std::string_view a, std::string_view b);

// A number written the plain way, the whole word: an optional sign (+ or
// -), digits with an optional point, an optional e or E exponent; finite.
// Not "inf" or "nan", no hexadecimal, no blank around it, and a value too
// large (or too small) for a double is none. (The deck's own forms, with
// repeat counts and D exponents, are formats/list_read's.)
std::optional<double> strict_number(std::string_view word);

// A number another program printed: strict_number's form, or a value that
// is not finite as such a program prints it where its arithmetic failed
// ("nan", "-nan", "inf", "-inf", any letter case), so that the reader can
// say what was wrong with it instead of finding no number.
std::optional<double> printed_number(std::string_view word);

// A whole number with an optional sign, the whole word, in range of `Whole`.
template <std::integral Whole = std::int64_t>
std::optional<Whole> strict_integer(std::string_view word) {
    // from_chars takes a minus but no plus.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    if (word.empty() || word.front() == '+') return std::nullopt;
    Whole value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Digits only, the whole word, in range of `Whole`: a count or a size as
// other programs write them, without a sign.
template <std::integral Whole = std::int64_t>
std::optional<Whole> strict_digits(std::string_view word) {
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    return strict_integer<Whole>(word);
}

}  // namespace adductprep
