/*
 * Shows input text and numbers inside diagnostics. Every byte outside printable ASCII is written
 * as \xNN, so a name from a file can not act on the terminal.
 */
#include "formats/shown.hpp"

#include <charconv>

namespace adductprep {

std::string escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const unsigned char c : text) {
        // This range excludes 0x7f and every byte above it, so a multibyte character becomes
        // several \xNN groups.
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
            continue;
        }
        constexpr char hex[] = "0123456789abcdef";
        shown += "\\x";
        shown += hex[c >> 4];
        shown += hex[c & 15];
    }
    return shown;
}

std::string quoted_escaped(std::string_view text, std::size_t limit) {
    std::string shown = "'";
    // The limit counts input bytes and is applied before escaping, so the quoted text can be up to
    // four times longer. The cut may fall inside a multibyte character, whose bytes are then
    // escaped.
    shown += escaped(text.substr(0, limit));
    if (text.size() > limit) shown += "...";
    shown += '\'';
    return shown;
}

std::string on_one_line(std::string_view text, std::size_t limit) {
    std::string shown(text.substr(0, limit));
    for (char& c : shown) {
        // Bytes of 0x80 and above pass through unchanged here.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    if (text.size() > limit) shown += "...";
    return shown;
}

std::string decimal(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

std::string fixed_decimals(double value, int decimals) {
    char digits[400];  // the widest double in fixed form, and the decimals
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // When the text does not fit the buffer, to_chars reports an error and the result is "?".
    if (result.ec != std::errc{}) return "?";
    return std::string(digits, result.ptr);
}

}  // namespace adductprep
