#include "formats/list_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "formats/error.hpp"

namespace adductprep {

namespace {

enum class Parse { ok, syntax, range };

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i])) ++i;
    return i;
}

bool is_exponent_mark(char c) { return c != '\0' && std::strchr("EeDdQq", c) != nullptr; }

// An optional sign, digits with or without a decimal point, and an optional
// exponent introduced by E, D or Q in either case. Converted by from_chars
// straight from the line; only a D or Q exponent needs a copy with an E.
Parse parse_real(std::string_view token, double& value) {
    std::size_t end = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
    const std::size_t int_end = skip_digits(token, end);
    std::size_t digits = int_end - end;
    end = int_end;
    if (end < token.size() && token[end] == '.') {
        const std::size_t frac_end = skip_digits(token, end + 1);
        digits += frac_end - end - 1;
        end = frac_end;
    }
    if (digits == 0) return Parse::syntax;
    std::size_t mark = std::string_view::npos;
    if (end < token.size() && is_exponent_mark(token[end])) {
        mark = end;
        std::size_t exp_start = end + 1;
        if (exp_start < token.size() && (token[exp_start] == '+' || token[exp_start] == '-')) ++exp_start;
        end = skip_digits(token, exp_start);
        if (end == exp_start) return Parse::syntax;
    }
    if (end != token.size()) return Parse::syntax;

    // from_chars takes neither a plus sign nor a D or Q exponent.
    const std::size_t skip = token[0] == '+' ? 1 : 0;
    std::string_view number = token.substr(skip);
    std::string copy;
    if (mark != std::string_view::npos && token[mark] != 'e' && token[mark] != 'E') {
        copy = number;
        copy[mark - skip] = 'e';
        number = copy;
    }
    const char* last = number.data() + number.size();
    const auto result = std::from_chars(number.data(), last, value);
    if (result.ec == std::errc{} && result.ptr == last) return Parse::ok;
    if (result.ec != std::errc::result_out_of_range) return Parse::syntax;
    // Out of range: an overflow is an error, an underflow reads as the
    // nearest double (strtod rounds correctly into the subnormals).
    const double nearest = std::strtod(std::string(number).c_str(), nullptr);
    if (std::isinf(nearest)) return Parse::range;
    value = nearest;
    return Parse::ok;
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

// Where the read is. The first problem it meets is kept in `problem`, and
// the functions that read stop there and return false (or nothing), each
// caller in turn, up to free_form_read.
struct Cursor {
    LineSource& input;
    std::string_view line;
    std::size_t at = 0;
    bool cut = false;  // `line` is the start of a longer line
    std::optional<Error> problem{};
};

bool fail_value(Cursor& cursor, Parse problem, std::string_view token, std::string_view kind) {
    const std::string where = "standard input, line " + std::to_string(cursor.input.lines_read) + ": ";
    if (problem == Parse::range) {
        cursor.problem = Error{cursor.input.lines_read,
                               "input conversion error on " + where + shown(token) + " does not fit " +
                                   std::string(kind) + " (error 64)",
                               ErrorKind::conversion, "standard input"};
        return false;
    }
    cursor.problem = Error{cursor.input.lines_read,
                           "syntax error on " + where + shown(token) + " is not " + std::string(kind) + " (error 59)",
                           ErrorKind::syntax, "standard input"};
    return false;
}

bool next_line_or_fail(Cursor& cursor) {
    const auto line = next_line(cursor.input);
    if (!line) {
        const std::string after = std::to_string(cursor.input.lines_read);
        if (const int error = cursor.input.read_error; error != 0) {
            cursor.problem = Error{cursor.input.lines_read,
                                   "read error on standard input after line " + after + ": " + std::strerror(error) +
                                       " (error 74)",
                                   ErrorKind::file, "standard input", error};
            return false;
        }
        cursor.problem = Error{cursor.input.lines_read,
                               "end of file on standard input after line " + after + " (error 24)",
                               ErrorKind::end_of_file, "standard input"};
        return false;
    }
    cursor.line = *line;
    cursor.at = 0;
    cursor.cut = cursor.input.cut;
    return true;
}

// The read needs more of a line than the part that is kept.
void fail_long_line(Cursor& cursor) {
    cursor.problem = Error{cursor.input.lines_read,
                           "syntax error on standard input, line " + std::to_string(cursor.input.lines_read) +
                               ": a value beyond the first " + std::to_string(line_limit) +
                               " bytes of the line (error 59)",
                           ErrorKind::syntax, "standard input"};
}

// True at the end of the line; a cut line has no end the read may see: at
// its end the problem is kept (and true returned), which the caller checks.
bool at_line_end(Cursor& cursor, std::size_t at) {
    if (at < cursor.line.size()) return false;
    if (cursor.cut) fail_long_line(cursor);
    return true;
}

// Skips blanks and tabs; a line end counts as a blank.
bool skip_blanks(Cursor& cursor) {
    for (;;) {
        while (cursor.at < cursor.line.size() && is_blank(cursor.line[cursor.at])) ++cursor.at;
        if (!at_line_end(cursor, cursor.at)) return true;
        if (cursor.problem || !next_line_or_fail(cursor)) return false;
    }
}

bool ends_value(char c, bool text_field) {
    return is_blank(c) || c == ',' || (!text_field && c == '/');
}

bool at_value_end(Cursor& cursor, bool text_field) {
    return at_line_end(cursor, cursor.at) || ends_value(cursor.line[cursor.at], text_field);
}

// A text in apostrophes or quotation marks: the mark written twice stands for
// one, and a line end inside adds nothing. Only its first 64 characters are
// kept, more than any text field holds or a diagnostic shows, so a text
// running over many lines costs no memory.
std::optional<std::string> read_quoted(Cursor& cursor) {
    constexpr std::size_t kept = 64;
    const char mark = cursor.line[cursor.at++];
    std::string value;
    const auto keep = [&](char c) {
        if (value.size() < kept) value += c;
    };
    for (;;) {
        if (at_line_end(cursor, cursor.at)) {
            if (cursor.problem || !next_line_or_fail(cursor)) return std::nullopt;
            continue;
        }
        const char c = cursor.line[cursor.at++];
        if (c != mark) {
            keep(c);
            continue;
        }
        if (cursor.at < cursor.line.size() && cursor.line[cursor.at] == mark) {
            keep(mark);
            ++cursor.at;
            continue;
        }
        if (cursor.cut && cursor.at == cursor.line.size()) {
            fail_long_line(cursor);
            return std::nullopt;
        }
        return value;
    }
}

bool assign(Cursor& cursor, const Field& field, std::string_view token) {
    if (auto* const* integer = std::get_if<std::int32_t*>(&field)) {
        std::int32_t value = 0;
        const Parse parsed = parse_integer(token, value);
        if (parsed != Parse::ok) return fail_value(cursor, parsed, token, "a 32-bit integer");
        **integer = value;
    } else if (auto* const* real = std::get_if<double*>(&field)) {
        double value = 0.0;
        const Parse parsed = parse_real(token, value);
        if (parsed != Parse::ok) return fail_value(cursor, parsed, token, "a real number in the range of a double");
        **real = value;
    } else {
        const std::span<char> text = std::get<std::span<char>>(field);
        const std::size_t n = std::min(token.size(), text.size());
        std::copy_n(token.data(), n, text.data());
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(n), text.end(), ' ');
    }
    return true;
}

// The read of `fields`, its first line already in the cursor.
bool read_fields(Cursor& cursor, std::span<const Field> fields) {
    std::size_t item = 0;
    bool after_value = false;  // a value stands before us whose separator is not yet seen
    while (item < fields.size()) {
        if (!skip_blanks(cursor)) return false;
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
        if (c == '/' && !text_field) return true;

        std::size_t repeat = 1;
        const std::size_t digits_end = skip_digits(cursor.line, cursor.at);
        if (digits_end > cursor.at && digits_end < cursor.line.size() && cursor.line[digits_end] == '*') {
            const std::string_view count = cursor.line.substr(cursor.at, digits_end - cursor.at);
            std::int32_t value = 0;
            const auto result = std::from_chars(count.data(), count.data() + count.size(), value);
            if (result.ec != std::errc{} || value < 1) {
                return fail_value(cursor, Parse::syntax,
                                  cursor.line.substr(cursor.at, digits_end + 1 - cursor.at), "a repeat count");
            }
            repeat = static_cast<std::size_t>(value);
            cursor.at = digits_end + 1;
            const bool alone = at_value_end(cursor, text_field);
            if (cursor.problem) return false;
            if (alone) {  // r* alone: r null values
                item += std::min(repeat, fields.size() - item);
                after_value = true;
                continue;
            }
        }

        std::string quoted;
        std::string_view token;
        const char first = cursor.line[cursor.at];
        if (text_field && (first == '\'' || first == '"')) {
            auto text = read_quoted(cursor);
            if (!text) return false;
            quoted = std::move(*text);
            const bool separated = at_value_end(cursor, text_field);
            if (cursor.problem) return false;
            if (!separated && cursor.line[cursor.at] != '/') {
                return fail_value(cursor, Parse::syntax, cursor.line.substr(cursor.at), "a value separator");
            }
            token = quoted;
        } else {
            std::size_t end = cursor.at;
            while (end < cursor.line.size() && !ends_value(cursor.line[end], text_field)) ++end;
            at_line_end(cursor, end);  // a value cut short is no value
            if (cursor.problem) return false;
            token = cursor.line.substr(cursor.at, end - cursor.at);
            cursor.at = end;
        }
        for (std::size_t k = 0; k < repeat && item < fields.size(); ++k, ++item) {
            if (!assign(cursor, fields[item], token)) return false;
        }
        after_value = true;
    }
    return true;
}

}  // namespace

std::optional<Error> free_form_read(LineSource& input, std::span<const Field> fields) {
    Cursor cursor{input, {}, 0};
    if (next_line_or_fail(cursor)) read_fields(cursor, fields);
    return std::move(cursor.problem);
}

std::optional<Error> read_atom_line(LineSource& input, std::span<char> symbol, Vec3& xyz) {
    const Field fields[] = {symbol, &xyz.x, &xyz.y, &xyz.z};
    return free_form_read(input, fields);
}

}  // namespace adductprep
