#include "formats/utf8.hpp"

namespace adductprep {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence at `at`, or 0, with the number of
// bytes to replace by one U+FFFD in `bad` (the longest start of a
// well-formed sequence, at least one byte). The second byte's range follows
// the table of well-formed byte sequences in the Unicode standard (3.9).
std::size_t sequence_at(std::string_view text, std::size_t at, std::size_t& bad) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    }
    bad = 1;
    if (length == 0) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) return 0;
        const auto byte = static_cast<unsigned char>(text[at + k]);
        const bool fits = k == 1 ? byte >= low && byte <= high : continuation(byte);
        if (!fits) return 0;
        bad = k + 1;
    }
    // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
    if (length == 3 && lead == 0xEF && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
        bad = 3;
        return 0;
    }
    return length;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += text[at++];
            continue;
        }
        std::size_t bad = 1;
        if (const std::size_t length = sequence_at(text, at, bad)) {
            out += text.substr(at, length);
            at += length;
        } else {
            out += replacement;
            at += bad;
        }
    }
    return out;
}

}  // namespace adductprep
