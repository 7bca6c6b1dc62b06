#include "driver/list_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/stop.hpp"

namespace adductprep {

namespace {

enum class Parse { ok, syntax, range };

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i])) ++i;
    return i;
}

// The pieces of a real value: an optional sign, digits with or without a
// decimal point, and an optional exponent introduced by E, D or Q in either
// case.
struct RealSyntax {
    bool negative = false;
    std::string_view int_digits;
    std::string_view frac_digits;
    bool exponent_negative = false;
    std::string_view exponent_digits;  // empty when there is no exponent
    std::uint64_t significand = 0;     // all digits as one integer; stops growing once past 2^53
    long exponent = 0;                 // value of the exponent digits; stops growing at 100000
};

constexpr std::uint64_t max_exact_significand = std::uint64_t{1} << 53;
constexpr long max_exponent_read = 100000;

bool is_exponent_mark(char c) {
    switch (c) {
        case 'E': case 'e': case 'D': case 'd': case 'Q': case 'q': return true;
        default: return false;
    }
}

// Digits from `p`, folded into `significand` until it passes 2^53 (then it
// is no longer exact and stays as it is).
const char* scan_digits(const char* p, const char* end, std::uint64_t& significand) {
    std::uint64_t value = significand;  // a local: stores through `p` can not touch it
    for (; p < end && is_digit(*p); ++p) {
        if (value <= max_exact_significand) value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    significand = value;
    return p;
}

// The real value at the start of `text`: its length, or 0 when the text does
// not start with one (an exponent mark must be followed by digits).
std::size_t scan_real(std::string_view text, RealSyntax& real) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-')) {
        real.negative = *p == '-';
        ++p;
    }
    const char* q = scan_digits(p, end, real.significand);
    real.int_digits = std::string_view(p, static_cast<std::size_t>(q - p));
    if (q < end && *q == '.') {
        p = q + 1;
        q = scan_digits(p, end, real.significand);
        real.frac_digits = std::string_view(p, static_cast<std::size_t>(q - p));
    }
    if (real.int_digits.empty() && real.frac_digits.empty()) return 0;
    if (q < end && is_exponent_mark(*q)) {
        p = q + 1;
        if (p < end && (*p == '+' || *p == '-')) {
            real.exponent_negative = *p == '-';
            ++p;
        }
        for (q = p; q < end && is_digit(*q); ++q) {
            if (real.exponent < max_exponent_read) real.exponent = real.exponent * 10 + (*q - '0');
        }
        if (q == p) return 0;
        real.exponent_digits = std::string_view(p, static_cast<std::size_t>(q - p));
    }
    return static_cast<std::size_t>(q - begin);
}

// Exact powers of ten: every one up to 1e22 is a double.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Most coordinates have few digits: their significand is an integer of at
// most 2^53 and their scale a power of ten up to 1e22, both exact doubles, so
// one correctly rounded multiplication or division gives the correctly
// rounded value, the same as a full decimal conversion. False for any other
// value.
bool exact_small_real(const RealSyntax& real, double& value) {
    if (real.significand > max_exact_significand) return false;
    if (real.exponent >= max_exponent_read || real.frac_digits.size() >= max_exponent_read) return false;
    const long scale = (real.exponent_negative ? -real.exponent : real.exponent) -
                       static_cast<long>(real.frac_digits.size());
    if (scale < -22 || scale > 22) return false;
    double magnitude = static_cast<double>(real.significand);
    if (scale < 0) {
        magnitude /= powers_of_ten[-scale];
    } else {
        magnitude *= powers_of_ten[scale];
    }
    value = real.negative ? -magnitude : magnitude;
    return true;
}

// The plainest real, which most coordinates are: an optional minus sign and
// at most 15 digits with or without a point among them, no exponent. The
// digits make an integer below 10^15, exact as a double, and the value is it
// over a power of ten: what the exact short way gives. Returns its length,
// or 0 for any other shape (a longer value, a plus sign, an exponent), which
// the full scan takes.
std::size_t plain_decimal(std::string_view text, double& value) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t significand = 0;  // wraps harmlessly past 19 digits: rejected below
    const char* const first = p;
    for (; p < end && is_digit(*p); ++p) significand = significand * 10 + static_cast<unsigned>(*p - '0');
    std::size_t digits = static_cast<std::size_t>(p - first);
    std::size_t decimals = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && is_digit(*p); ++p) significand = significand * 10 + static_cast<unsigned>(*p - '0');
        decimals = static_cast<std::size_t>(p - fraction);
        digits += decimals;
    }
    if (digits == 0 || digits > 15) return 0;
    if (p < end && is_exponent_mark(*p)) return 0;
    double magnitude = static_cast<double>(significand);
    if (decimals > 0) magnitude /= powers_of_ten[decimals];
    value = negative ? -magnitude : magnitude;
    return static_cast<std::size_t>(p - begin);
}

// Any real the short way can not take: the text in the form from_chars and
// strtod accept ("e" exponent, no plus sign), converted in full.
[[gnu::noinline]] Parse convert_long_real(const RealSyntax& real, double& value) {
    std::string normal;
    normal.reserve(real.int_digits.size() + real.frac_digits.size() + real.exponent_digits.size() + 4);
    if (real.negative) normal += '-';
    normal += real.int_digits;
    if (!real.frac_digits.empty()) {
        normal += '.';
        normal += real.frac_digits;
    }
    if (!real.exponent_digits.empty()) {
        normal += 'e';
        if (real.exponent_negative) normal += '-';
        normal += real.exponent_digits;
    }
    const char* first = normal.data();
    const char* last = first + normal.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc{} && result.ptr == last) return Parse::ok;
    if (result.ec != std::errc::result_out_of_range) return Parse::syntax;
    // Out of range: an overflow is an error, an underflow reads as the
    // nearest double (strtod rounds correctly into the subnormals).
    const double nearest = std::strtod(normal.c_str(), nullptr);
    if (std::isinf(nearest)) return Parse::range;
    value = nearest;
    return Parse::ok;
}

Parse convert_real(const RealSyntax& real, double& value) {
    if (exact_small_real(real, value)) return Parse::ok;
    return convert_long_real(real, value);
}

Parse parse_real(std::string_view token, double& value) {
    RealSyntax real;
    const std::size_t length = scan_real(token, real);
    if (length == 0 || length != token.size()) return Parse::syntax;
    return convert_real(real, value);
}

// Digits with an optional sign; a value in real form is truncated toward zero.
Parse parse_integer(std::string_view token, std::int32_t& value) {
    std::size_t start = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
    if (start < token.size() && skip_digits(token, start) == token.size()) {
        if (token[0] == '+') token.remove_prefix(1);
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        return result.ec == std::errc{} ? Parse::ok : Parse::range;
    }
    double real = 0.0;
    const Parse parsed = parse_real(token, real);
    if (parsed != Parse::ok) return parsed;
    real = std::trunc(real);
    if (!(real >= -2147483648.0 && real <= 2147483647.0)) return Parse::range;
    value = static_cast<std::int32_t>(real);
    return Parse::ok;
}

// The token as shown in a diagnostic: at most 40 bytes, unprintable bytes escaped.
std::string shown(std::string_view token) {
    std::string text = "'";
    for (unsigned char c : token.substr(0, 40)) {
        if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            constexpr char hex[] = "0123456789abcdef";
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    if (token.size() > 40) text += "...";
    return text + "'";
}

struct Cursor {
    Io& io;
    std::string_view line;
    std::size_t at = 0;
};

[[noreturn]] void fail_value(Cursor& cursor, Parse problem, std::string_view token, std::string_view kind) {
    const std::string where = "standard input, line " + std::to_string(cursor.io.input.lines_read) + ": ";
    if (problem == Parse::range) {
        fail(cursor.io.err, status_conversion_error,
             "input conversion error on " + where + shown(token) + " does not fit " +
                 std::string(kind) + " (error 64)");
    }
    fail(cursor.io.err, status_syntax_error,
         "syntax error on " + where + shown(token) + " is not " + std::string(kind) + " (error 59)");
}

void next_line_or_fail(Cursor& cursor) {
    const auto line = next_line(cursor.io.input);
    if (!line) {
        fail(cursor.io.err, status_end_of_file,
             "end of file on standard input after line " + std::to_string(cursor.io.input.lines_read) +
                 " (error 24)");
    }
    cursor.line = *line;
    cursor.at = 0;
}

// Skips blanks and tabs; a line end counts as a blank.
void skip_blanks(Cursor& cursor) {
    for (;;) {
        while (cursor.at < cursor.line.size() && is_blank(cursor.line[cursor.at])) ++cursor.at;
        if (cursor.at < cursor.line.size()) return;
        next_line_or_fail(cursor);
    }
}

bool ends_value(char c, bool text_field) {
    return is_blank(c) || c == ',' || (!text_field && c == '/');
}

bool at_value_end(const Cursor& cursor, bool text_field) {
    return cursor.at >= cursor.line.size() || ends_value(cursor.line[cursor.at], text_field);
}

// A text in apostrophes or quotation marks: the mark written twice stands for
// one, and a line end inside adds nothing.
std::string read_quoted(Cursor& cursor) {
    const char mark = cursor.line[cursor.at++];
    std::string value;
    for (;;) {
        if (cursor.at >= cursor.line.size()) {
            next_line_or_fail(cursor);
            continue;
        }
        const char c = cursor.line[cursor.at++];
        if (c != mark) {
            value += c;
            continue;
        }
        if (cursor.at < cursor.line.size() && cursor.line[cursor.at] == mark) {
            value += mark;
            ++cursor.at;
            continue;
        }
        return value;
    }
}

void assign(Cursor& cursor, const Field& field, std::string_view token) {
    if (auto* const* integer = std::get_if<std::int32_t*>(&field)) {
        std::int32_t value = 0;
        const Parse parsed = parse_integer(token, value);
        if (parsed != Parse::ok) fail_value(cursor, parsed, token, "a 32-bit integer");
        **integer = value;
    } else if (auto* const* real = std::get_if<double*>(&field)) {
        double value = 0.0;
        const Parse parsed = parse_real(token, value);
        if (parsed != Parse::ok) fail_value(cursor, parsed, token, "a real number in the range of a double");
        **real = value;
    } else {
        const std::span<char> text = std::get<std::span<char>>(field);
        const std::size_t n = std::min(token.size(), text.size());
        std::copy_n(token.data(), n, text.data());
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(n), text.end(), ' ');
    }
}

// The read of `fields`, its first line already in the cursor.
void read_fields(Cursor& cursor, std::span<const Field> fields) {
    std::size_t item = 0;
    bool after_value = false;  // a value stands before us whose separator is not yet seen
    while (item < fields.size()) {
        skip_blanks(cursor);
        const char c = cursor.line[cursor.at];
        if (c == ',') {
            ++cursor.at;
            if (after_value) {
                after_value = false;
            } else {
                ++item;  // null value: the field keeps what it held
            }
            continue;
        }
        // In a text value a slash is an ordinary character, so paths need no quotes.
        const bool text_field = std::holds_alternative<std::span<char>>(fields[item]);
        if (c == '/' && !text_field) return;

        std::size_t repeat = 1;
        const std::size_t digits_end = skip_digits(cursor.line, cursor.at);
        if (digits_end > cursor.at && digits_end < cursor.line.size() && cursor.line[digits_end] == '*') {
            const std::string_view count = cursor.line.substr(cursor.at, digits_end - cursor.at);
            std::int32_t value = 0;
            const auto result = std::from_chars(count.data(), count.data() + count.size(), value);
            if (result.ec != std::errc{} || value < 1) {
                fail_value(cursor, Parse::syntax, cursor.line.substr(cursor.at, digits_end + 1 - cursor.at),
                           "a repeat count");
            }
            repeat = static_cast<std::size_t>(value);
            cursor.at = digits_end + 1;
            if (at_value_end(cursor, text_field)) {  // r* alone: r null values
                item += std::min(repeat, fields.size() - item);
                after_value = true;
                continue;
            }
        }

        std::string quoted;
        std::string_view token;
        const char first = cursor.line[cursor.at];
        if (text_field && (first == '\'' || first == '"')) {
            quoted = read_quoted(cursor);
            if (!at_value_end(cursor, text_field) && cursor.line[cursor.at] != '/') {
                fail_value(cursor, Parse::syntax, cursor.line.substr(cursor.at), "a value separator");
            }
            token = quoted;
        } else {
            std::size_t end = cursor.at;
            while (end < cursor.line.size() && !ends_value(cursor.line[end], text_field)) ++end;
            token = cursor.line.substr(cursor.at, end - cursor.at);
            cursor.at = end;
        }
        for (std::size_t k = 0; k < repeat && item < fields.size(); ++k, ++item) {
            assign(cursor, fields[item], token);
        }
        after_value = true;
    }
}

// The end of the value starting at `at`.
std::size_t value_end(std::string_view line, std::size_t at, bool text_field) {
    while (at < line.size() && !ends_value(line[at], text_field)) ++at;
    return at;
}

std::size_t skip_blanks_in(std::string_view line, std::size_t at) {
    while (at < line.size() && is_blank(line[at])) ++at;
    return at;
}

// An atom line in its common shape: symbol and three reals separated by
// blanks only, all on the one line, no repeat counts, quotes or slashes
// before the last value. Fills the results only when the whole line has
// that shape; anything else is left to the general read.
bool read_plain_atom_line(std::string_view line, std::span<char> symbol, Vec3& xyz) {
    std::size_t at = skip_blanks_in(line, 0);
    if (at == line.size()) return false;
    const char first = line[at];
    if (first == ',' || first == '\'' || first == '"') return false;
    if (const std::size_t digits_end = skip_digits(line, at);
        digits_end > at && digits_end < line.size() && line[digits_end] == '*') {
        return false;  // repeat count
    }
    std::size_t end = value_end(line, at, true);
    const std::string_view name = line.substr(at, end - at);

    double values[3];
    for (std::size_t k = 0; k < 3; ++k) {
        at = skip_blanks_in(line, end);
        RealSyntax real;
        std::size_t length = plain_decimal(line.substr(at), values[k]);
        const bool plain = length > 0;
        if (!plain) length = scan_real(line.substr(at), real);
        if (length == 0) return false;
        end = at + length;
        // The value must end where a value ends (a repeat count's '*' does
        // not); only the last may end in a comma or a slash, the rest of its
        // line being dropped.
        if (end < line.size() && !is_blank(line[end]) && (k < 2 || (line[end] != ',' && line[end] != '/'))) {
            return false;
        }
        if (!plain && convert_real(real, values[k]) != Parse::ok) return false;
    }
    for (std::size_t k = 0; k < symbol.size(); ++k) symbol[k] = k < name.size() ? name[k] : ' ';
    xyz = {values[0], values[1], values[2]};
    return true;
}

}  // namespace

void free_form_read(Io& io, std::span<const Field> fields) {
    Cursor cursor{io, {}, 0};
    next_line_or_fail(cursor);
    read_fields(cursor, fields);
}

void read_atom_line(Io& io, std::span<char> symbol, Vec3& xyz) {
    Cursor cursor{io, {}, 0};
    next_line_or_fail(cursor);
    if (read_plain_atom_line(cursor.line, symbol, xyz)) return;
    const Field fields[] = {symbol, &xyz.x, &xyz.y, &xyz.z};
    read_fields(cursor, fields);
}

}  // namespace adductprep
