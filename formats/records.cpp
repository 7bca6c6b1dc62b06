/*
 * Lays out every line the program writes: 12-column integers, 24-column reals, 14-column
 * coordinates, and free-form records that wrap at 80 columns. append_message escapes control bytes
 * before handing its items to append_record. write_record and write_atom_line append to a Sink's
 * buffer and then call flush_if_full, so output leaves in chunks.
 */
#include "formats/records.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>


namespace adductprep {

namespace {

std::string right_justified(std::string_view body, std::size_t width) {
    // A body already as wide as the field is returned whole, not cut.
    if (body.size() >= width) return std::string(body);
    return std::string(width - body.size(), ' ').append(body);
}

std::string_view non_finite_text(double value) {
    // Only non-finite values reach this. Anything that is not NaN is an infinity, and its sign
    // picks the text.
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

constexpr std::size_t fixed_width = 14;

// Right-justifies `body` in the 14-column field; asterisks when it is wider.
void put_field(char* out, const char* body, std::size_t size) {
    // Digits can also overflow here. 123456.5 gives "123456.5000000" (14 characters) and fits,
    // while -123456.5 gives 15 characters and becomes asterisks.
    if (size > fixed_width) {
        std::memset(out, '*', fixed_width);
        return;
    }
    std::memset(out, ' ', fixed_width - size);
    std::memcpy(out + fixed_width - size, body, size);
}

// Fills `out` (14 characters) with the coordinate field: to_chars rounds the
// double's exact value to 7 decimals, ties to even.
void put_fixed(char* out, double value) {
    if (!std::isfinite(value)) {
        const std::string_view text = non_finite_text(value);
        put_field(out, text.data(), text.size());
        return;
    }
    // This avoids formatting values that can never fit: 1e7 would print as "10000000.0000000",
    // which is 16 characters.
    if (std::fabs(value) >= 1e7) {  // needs at least 16 columns
        std::memset(out, '*', fixed_width);
        return;
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 7);
    const char* begin = digits;
    std::size_t size = static_cast<std::size_t>(result.ptr - digits);
    // Only a magnitude below one that rounds to all zeros matches. For example, -0.00000004 gives
    // "-0.0000000", and skipping the minus leaves "0.0000000".
    if (size == 10 && std::memcmp(digits, "-0.0000000", 10) == 0) {  // no negative zero
        ++begin;
        --size;
    }
    put_field(out, begin, size);
}

// Resetting the column makes the next item's width checks start from an empty line.
void end_line(std::string& text, std::size_t& column) {
    text += '\n';
    column = 0;
}

}  // namespace

std::string format_int(std::int32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    // A 32-bit value has at most 11 characters ("-2147483648"), so every integer field is exactly
    // 12 wide.
    return right_justified(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), 12);
}

std::string format_real(double value) {
    constexpr std::size_t width = 24;
    if (!std::isfinite(value)) return right_justified(non_finite_text(value), width);
    // Without this, zero's exponent of 0 would choose the fixed form. Zero is written in exponent
    // form instead.
    if (value == 0.0) return right_justified("0.000000000000000E+000", width);

    // Rounded to 15 significant digits: "d.dddddddddddddde+XX". The exponent
    // of the rounded value decides between the two forms.
    char buffer[64];
    // Precision 14 gives 15 significant digits. The exponent is read after rounding, so a value
    // that rounds up to 1.00000000000000e-01 takes the fixed form.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view rounded(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = rounded.find('e');
    int exponent = 0;
    // The '+' is skipped because from_chars rejects a leading plus, while it parses a minus
    // itself.
    std::from_chars(rounded.data() + e + (rounded[e + 1] == '+' ? 2 : 1), rounded.data() + rounded.size(), exponent);
    const bool negative = rounded.front() == '-';
    if (exponent >= -1 && exponent <= 14) {
        std::string digits;  // the 15 significant digits
        for (char c : rounded.substr(0, e)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        std::string body = negative ? "-" : "";
        // For 0.25, exponent -1 gives "0.250000000000000". For 123.5, exponent 2 splits the digits
        // into "123" and "500000000000".
        if (exponent == -1) {
            body += "0." + digits;
        } else {
            body += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            body += '.';
            body += digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        // The fixed body is at most 18 characters (sign, "0." and 15 digits), so it fits 19
        // columns. The 5 blanks complete the 24.
        return right_justified(body, 19) + "     ";
    }

    // Exponent form: one digit, 15 decimals, E, sign, three exponent digits.
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 15);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t mark = text.find('e');
    int exp_value = 0;
    std::from_chars(text.data() + mark + (text[mark + 1] == '+' ? 2 : 1), text.data() + text.size(), exp_value);
    char exp_digits[8];
    const int magnitude = exp_value < 0 ? -exp_value : exp_value;
    // Three digits cover every double exponent, including subnormals, with leading zeros. For
    // example, 1e-5 is written as "E-005".
    exp_digits[0] = static_cast<char>('0' + magnitude / 100);
    exp_digits[1] = static_cast<char>('0' + magnitude / 10 % 10);
    exp_digits[2] = static_cast<char>('0' + magnitude % 10);
    std::string body(text.substr(0, mark));
    body += exp_value < 0 ? "E-" : "E+";
    body.append(exp_digits, 3);
    return right_justified(body, width);
}

std::string format_fixed(double value) {
    std::string field(14, ' ');
    put_fixed(field.data(), value);
    return field;
}

void append_record(std::string& text, std::span<const Item> items) {
    std::size_t column = 0;
    bool after_number = false;
    for (const Item& item : items) {
        if (const auto* value = std::get_if<std::string_view>(&item)) {
            std::string_view rest = *value;
            // A blank is inserted only after a number, so only then is it counted. A text
            // following a text joins it with no blank.
            const std::size_t separator = (column > 0 && after_number) ? 1 : 0;
            // Only a line that already holds something is ended. A text too long even for a fresh
            // line is split by the loop below instead.
            if (column > 0 && column + separator + rest.size() > record_line_limit) end_line(text, column);
            if (column == 0 || after_number) {  // leading blank, or the blank after a number
                text += ' ';
                ++column;
            }
            // A text longer than the line is split at column 80 and continued
            // on the next line after a leading blank.
            while (column + rest.size() > record_line_limit) {
                const std::size_t fits = record_line_limit - column;
                text.append(rest.substr(0, fits));
                rest.remove_prefix(fits);
                end_line(text, column);
                text += ' ';
                column = 1;
            }
            text.append(rest);
            column += rest.size();
            after_number = false;
            continue;
        }
        const std::string field = std::holds_alternative<std::int32_t>(item)
                                      ? format_int(std::get<std::int32_t>(item))
                                      : format_real(std::get<double>(item));
        // Numbers are never split. A field that would pass column 80 starts the next line with no
        // leading blank, since its own padding begins it.
        if (column + field.size() > record_line_limit) end_line(text, column);
        text += field;
        column += field.size();
        after_number = true;
    }
    // Every record ends with a newline, so an empty record is one empty line.
    text += '\n';
}

std::string escape_control_bytes(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are kept as they are, unlike escaped() in shown.cpp. A tab
        // becomes "\x09".
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        constexpr char hex[] = "0123456789abcdef";
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    }
    return shown;
}

void append_message(std::string& text, const Message& message) {
    std::vector<Item> items;
    std::vector<std::string> escaped;  // texts holding control bytes, shown escaped
    items.reserve(message.size());
    // Reserving room for every possible copy means `escaped` never reallocates. A reallocation
    // could move short strings and leave the views in `items` pointing at freed memory.
    escaped.reserve(message.size());
    for (const MessageItem& item : message) {
        if (const auto* words = std::get_if<std::string>(&item)) {
            const bool plain = std::all_of(words->begin(), words->end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 0x20 && byte != 0x7f;
            });
            if (!plain) {
                escaped.push_back(escape_control_bytes(*words));
                items.emplace_back(std::string_view(escaped.back()));
            } else {
                items.emplace_back(std::string_view(*words));
            }
        } else if (const auto* integer = std::get_if<std::int32_t>(&item)) {
            items.emplace_back(*integer);
        } else {
            items.emplace_back(std::get<double>(item));
        }
    }
    append_record(text, items);
}

void write_record(Sink& sink, std::initializer_list<Item> items) {
    append_record(sink.text, items);
    flush_if_full(sink);
}

void write_atom_line(Sink& sink, std::string_view symbol, int symbol_width, Vec3 position) {
    char line[64];
    char* p = line;
    const std::size_t width = static_cast<std::size_t>(symbol_width);
    // A longer symbol is cut to the width and a shorter one is padded with blanks. Each coordinate
    // takes 18 columns (4 blanks and 14 digits), so a width of 2 gives a 57-byte line with its
    // newline.
    const std::size_t shown = std::min(symbol.size(), width);
    std::memcpy(p, symbol.data(), shown);
    std::memset(p + shown, ' ', width - shown);
    p += width;
    for (double value : {position.x, position.y, position.z}) {
        std::memset(p, ' ', 4);
        put_fixed(p + 4, value);
        p += 18;
    }
    *p++ = '\n';
    sink.text.append(line, static_cast<std::size_t>(p - line));
    flush_if_full(sink);
}

bool text_equal(std::string_view a, std::string_view b) {
    // Swapping makes `a` the longer text. For example, "H" equals "H  ", but "H" and "h" differ.
    if (a.size() < b.size()) std::swap(a, b);
    if (a.substr(0, b.size()) != b) return false;
    return a.find_first_not_of(' ', b.size()) == std::string_view::npos;
}

}  // namespace adductprep
