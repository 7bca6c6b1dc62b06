/*
 * Formats the numbers, records and atom lines of the job file and appends them to a Sink's text.
 * Integers take 12 columns, reals 24 and coordinates 14, each right-justified. A field too wide
 * for a coordinate becomes asterisks, and an integer or real field is never cut. append_record
 * lays a record's items out on lines of at most record_line_limit columns. The write_ functions
 * append through it or directly and then call flush_if_full, so output reaches the sink in the
 * order it was written.
 */
#include "driver/records.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "driver/stop.hpp"

namespace adductprep {

namespace {

// Pads on the left only; a text already as wide or wider comes back whole, never cut.
std::string right_justified(std::string_view body, std::size_t width) {
    if (body.size() >= width) return std::string(body);
    return std::string(width - body.size(), ' ').append(body);
}

// Called only for values that failed isfinite, so anything not NaN is an infinity and its sign
// picks the text.
std::string_view non_finite_text(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Six integer digits, the point and 7 decimals without a sign, or five digits with one.
constexpr std::size_t fixed_width = 14;

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `value` (below 100) at `p`.
void put_pair(char* p, std::uint32_t value) { std::memcpy(p, digit_pairs + 2 * value, 2); }

// The field from the value times 1e7 rounded to an integer: right-justified
// sign, integer digits, point and 7 decimals; asterisks when too wide.
void put_scaled(char* out, bool negative, std::uint64_t scaled) {
    auto whole = static_cast<std::uint32_t>(scaled / 10'000'000);  // below 1e7
    auto decimals = static_cast<std::uint32_t>(scaled % 10'000'000);
    std::size_t whole_digits = 1;
    for (std::uint32_t rest = whole; rest >= 10; rest /= 10) ++whole_digits;
    // Eight is the point and 7 decimals: -123456.5 needs 1 + 6 + 8 = 15 columns and gives
    // asterisks, while 123456.5 fits in exactly 14.
    if ((negative ? 1 : 0) + whole_digits + 8 > fixed_width) {
        std::memset(out, '*', fixed_width);
        return;
    }
    // Blanks first, because the digits are written from the right end leftwards and whatever stays
    // untouched is the padding.
    std::memset(out, ' ', fixed_width);
    char* p = out + fixed_width;
    // decimals 1234567 splits as 67, then 45, then 23, with the last 1 written alone left of them,
    // giving ".1234567".
    put_pair(p - 2, decimals % 100);
    decimals /= 100;
    put_pair(p - 4, decimals % 100);
    decimals /= 100;
    put_pair(p - 6, decimals % 100);
    p[-7] = static_cast<char>('0' + decimals / 100);
    p[-8] = '.';
    p -= 8;
    // The integer part goes two digits at a time from the right, and a last one or two digits ends
    // it.
    while (whole >= 100) {
        p -= 2;
        put_pair(p, whole % 100);
        whole /= 100;
    }
    if (whole >= 10) {
        p -= 2;
        put_pair(p, whole);
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    if (negative) *--p = '-';
}

// Fills `out` (14 characters) with the coordinate field.
void put_fixed(char* out, double value) {
    constexpr int width = 14;
    if (!std::isfinite(value)) {
        const std::string_view text = non_finite_text(value);
        std::memset(out, ' ', width);
        std::memcpy(out + width - text.size(), text.data(), text.size());
        return;
    }
    if (std::fabs(value) >= 1e7) {  // needs at least 16 columns
        std::memset(out, '*', width);
        return;
    }
    // |value| * 1e7 is below 1e14, so its product carries an error of at most
    // scaled * 2^-53. Unless that error could reach the half-way point between
    // two integers, rounding the product gives the correctly rounded 7-decimal
    // result; values that close to a tie take the exact conversion below.
    const double scaled = std::fabs(value) * 1e7;
    // scaled stays below 1e14 here, so truncation fits a uint64.
    const auto whole = static_cast<std::uint64_t>(scaled);  // the integer part
    const double fraction = scaled - static_cast<double>(whole);  // exact
    // Example: -2.5 gives scaled 25000000 with fraction 0, far from the tie, so rounded is
    // 25000000 and the field reads "    -2.5000000".
    const double error_bound = scaled * 0x1p-52;
    if (std::fabs(fraction - 0.5) > error_bound) {
        const std::uint64_t rounded = whole + (fraction > 0.5 ? 1 : 0);
        // A negative value that rounds to zero is written without its sign.
        put_scaled(out, std::signbit(value) && rounded != 0, rounded);
        return;
    }
    char digits[32];
    // to_chars with precision 7 rounds the exact binary value, which settles the near-tie cases
    // the fast path cannot.
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 7);
    const char* begin = digits;
    std::size_t size = static_cast<std::size_t>(result.ptr - digits);
    // "-0.0000000" is ten characters; dropping the '-' matches what the fast path writes for the
    // same value.
    if (size == 10 && std::memcmp(digits, "-0.0000000", 10) == 0) {  // no negative zero
        ++begin;
        --size;
    }
    // Still possible here: -9999999.x needs 16 columns, so it gets the same asterisks as the other
    // overflowing fields.
    if (size > width) {
        std::memset(out, '*', width);
        return;
    }
    std::memset(out, ' ', width - size);
    std::memcpy(out + width - size, begin, size);
}

void end_line(std::string& text, std::size_t& column) {
    text += '\n';
    column = 0;
}

}  // namespace

// An int32 needs at most 11 characters, so the 12-column field always keeps a leading blank.
std::string format_int(std::int32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return right_justified(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), 12);
}

std::string format_real(double value) {
    constexpr std::size_t width = 24;
    if (!std::isfinite(value)) return right_justified(non_finite_text(value), width);
    // Zero takes its own text because the exponent test below would otherwise choose the fixed
    // form for it.
    if (value == 0.0) return right_justified("0.000000000000000E+000", width);

    // Rounded to 15 significant digits: "d.dddddddddddddde+XX". The exponent
    // of the rounded value decides between the two forms.
    char buffer[64];
    // Precision 14 gives 15 significant digits. 9.9999999999999999 rounds up to
    // 1.00000000000000e+01, so the exponent is 1, not 0.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view rounded(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = rounded.find('e');
    int exponent = 0;
    // The '+' is stepped over because from_chars for integers does not accept a leading plus sign.
    std::from_chars(rounded.data() + e + (rounded[e + 1] == '+' ? 2 : 1), rounded.data() + rounded.size(), exponent);
    const bool negative = rounded.front() == '-';
    if (exponent >= -1 && exponent <= 14) {
        std::string digits;  // the 15 significant digits
        for (char c : rounded.substr(0, e)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        std::string body = negative ? "-" : "";
        if (exponent == -1) {
            body += "0." + digits;
        } else {
            // Example: 1234.5 gives digits 123450000000000 and exponent 3, so the body is
            // "1234.50000000000"; 0.5 with exponent -1 gives "0.500000000000000".
            body += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            body += '.';
            body += digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        // The body is 19 wide and then 5 blanks follow, so fixed-form numbers end five columns
        // short of the 24-column edge.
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
    // A double's decimal exponent never exceeds three digits, so three are always enough.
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

// Texts start with a blank at the start of a line or after a number, but a text right after
// another text is joined to it without one. Numbers are never split: one that would pass the limit
// starts a new line.
void append_record(std::string& text, std::initializer_list<Item> items) {
    std::size_t column = 0;
    bool after_number = false;
    for (const Item& item : items) {
        if (const auto* value = std::get_if<std::string_view>(&item)) {
            std::string_view rest = *value;
            const std::size_t separator = (column > 0 && after_number) ? 1 : 0;
            // A text that no longer fits moves whole to a new line; only a text wider than a line
            // is split below.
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
        // A number field that would pass the limit starts a new line, unless the line is still
        // empty.
        if (column + field.size() > record_line_limit) end_line(text, column);
        text += field;
        column += field.size();
        after_number = true;
    }
    // Every record ends its last line, so an empty item list still writes one newline.
    text += '\n';
}

void write_record(Sink& sink, std::initializer_list<Item> items) {
    append_record(sink.text, items);
    flush_if_full(sink);
}

// The symbol is padded or cut to symbol_width. Each coordinate then takes 18 columns, 4 blanks and
// the 14-column field. All of it must fit the 64-byte buffer, so symbol_width may be at most 9.
void write_atom_line(Sink& sink, std::string_view symbol, int symbol_width, Vec3 position) {
    char line[64];
    char* p = line;
    const std::size_t width = static_cast<std::size_t>(symbol_width);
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

void write_separator_line(Sink& sink) {
    // A line of its own that separates one job of the file from the next.
    sink.text += "--Link1--\n";
    flush_if_full(sink);
}

// Equal when the longer text is the shorter one followed only by blanks: "H  " equals "H", but "H"
// does not equal "He".
bool text_equal(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.substr(0, b.size()) != b) return false;
    return a.find_first_not_of(' ', b.size()) == std::string_view::npos;
}

// The record goes into the sink before plain_stop, so the message is part of the output when the
// program stops.
void fatal(Sink& out, std::initializer_list<Item> record) {
    write_record(out, record);
    plain_stop();
}

}  // namespace adductprep
