// Line layouts, byte for byte: number fields, free-form records with their
// separators and the 80-column rule, atom lines, the separator line, and
// text equality under blank padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <limits>
#include <string>

#include "formats/records.hpp"
#include "qm/gaussian/job_file.hpp"
#include "io/status.hpp"

namespace adductprep {
namespace records_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(Records, FormatInt) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {8, "           8"},
        {0, "           0"},
        {-1, "          -1"},
        {123, "         123"},
        {2147483647, "  2147483647"},
        {std::numeric_limits<std::int32_t>::min(), " -2147483648"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(format_int(value), text);
    }
}

// 24 columns: 15 significant digits in 19 columns and five blanks when the
// magnitude rounded to 15 digits lies in [0.1, 1e15), else d.(15)E+ddd.
TEST(Records, FormatReal) {
    const std::pair<double, std::string> cases[] = {
        {1.0, "   1.00000000000000     "},
        {-1.0, "  -1.00000000000000     "},
        {0.5, "  0.500000000000000     "},
        {0.1, "  0.100000000000000     "},
        {0.09999999999999999, "  0.100000000000000     "},  // rounds up to 0.1
        {0.099, "  9.900000000000000E-002"},
        {2.0 / 3.0, "  0.666666666666667     "},
        {-123.456, "  -123.456000000000     "},
        {12345.678, "   12345.6780000000     "},
        {123456789012345.0, "   123456789012345.     "},
        {1e15, "  1.000000000000000E+015"},
        {1.5e100, "  1.500000000000000E+100"},
        {0.001, "  1.000000000000000E-003"},
        {1e-5, "  1.000000000000000E-005"},
        {-2.5e-300, " -2.500000000000000E-300"},
        {0.0, "  0.000000000000000E+000"},
        {nan, blanks(21) + "NaN"},
        {inf, blanks(16) + "Infinity"},
        {-inf, blanks(15) + "-Infinity"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(::testing::PrintToString(value));
        EXPECT_EQ(format_real(value), text);
        EXPECT_EQ(format_real(value).size(), 24u);
    }
}

// 14 columns, 7 decimals, correctly rounded from the exact binary value,
// no negative zero, asterisks when too wide.
TEST(Records, FormatFixed) {
    const std::pair<double, std::string> cases[] = {
        {1.5, "     1.5000000"},
        {-0.25, "    -0.2500000"},
        {0.123456789, "     0.1234568"},
        {0.0, "     0.0000000"},
        {1.0, "     1.0000000"},
        {-1234.5678, " -1234.5678000"},
        {-0.00000001, "     0.0000000"},
        {-0.00000004, "     0.0000000"},
        {-0.00000005, "     0.0000000"},  // just below half a unit: rounds to zero, shown without sign
        {-0.00000006, "    -0.0000001"},
        {1.00000005, "     1.0000000"},  // the double lies below the halfway point
        {0.12345675, "     0.1234568"},  // ... and this one above it
        {1.23456785, "     1.2345678"},
        {-99999.5, "-99999.5000000"},    // exactly 14 characters
        {-99999.99999995, "-99999.9999999"},
        {999999.9999999, "999999.9999999"},
        {999999.99999999, "**************"},  // rounds to 1000000.0000000
        {1234567.0, "**************"},
        {-100000.0, "**************"},
        {1e300, "**************"},
        {-1e300, "**************"},
        {nan, "           NaN"},
        {inf, "      Infinity"},
        {-inf, "     -Infinity"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(::testing::PrintToString(value));
        EXPECT_EQ(format_fixed(value), text);
    }
}

// The C library's printf converts from the exact binary value, so it serves
// as an independent reference for the two number layouts.
std::string printed(const char* format, int precision, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : blanks(width - text.size()) + text;
}

std::string reference_fixed(double value) {
    std::string text = printed("%.*f", 7, value);
    if (text == "-0.0000000") text = "0.0000000";
    if (text.size() > 14) text = std::string(14, '*');
    return right(text, 14);
}

std::string reference_real(double value) {
    const std::string rounded = printed("%.*e", 14, std::fabs(value));
    const int exponent = std::stoi(rounded.substr(rounded.find('e') + 1));
    if (exponent >= -1 && exponent < 15) return right(printed("%#.*f", 14 - exponent, value), 19) + blanks(5);
    const std::string text = printed("%.*e", 15, value);
    const std::size_t e = text.find('e');
    const int power = std::stoi(text.substr(e + 1));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", power < 0 ? -power : power);
    return right(text.substr(0, e) + (power < 0 ? "E-" : "E+") + digits, 24);
}

// Many values of every size, and values a hair's breadth from a rounding
// tie, against the reference.
TEST(Records, NumberLayoutsAgreeWithPrintf) {
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> log_scale(-9.0, 7.5);
    std::uniform_int_distribution<std::int64_t> tenth_micro(-100'000'000'000'000, 100'000'000'000'000);
    for (int i = 0; i < 20000; ++i) {
        double value = std::pow(10.0, log_scale(random));
        if (i % 2 == 1) value = -value;
        if (i % 4 >= 2) {
            // k + 1/2 ten-millionths, nudged up or down to the next double
            const double tie = (static_cast<double>(tenth_micro(random)) + 0.5) / 1e7;
            value = std::nextafter(tie, i % 8 >= 4 ? inf : -inf);
        }
        ASSERT_EQ(format_fixed(value), reference_fixed(value)) << ::testing::PrintToString(value);
    }
    // Multiples of a power of two hold the exact ties (1/256 = 0.00390625 is
    // one), and values the scaled integer rounds at every bit position. The
    // numerators stay below 1e7 * 2^shift, so that every value lands in the
    // field's range (beyond it, asterisks, met above): an exact tie at 7
    // decimals is an odd multiple of 2^-8, and with numerators up to 1e12 only
    // one draw in 400 of that shift would be one printed in digits.
    for (int shift = 0; shift <= 60; ++shift) {
        const auto bound = static_cast<std::int64_t>(std::min(1e12, std::ldexp(1e7, shift)));
        std::uniform_int_distribution<std::int64_t> numerator(-bound, bound);
        for (int i = 0; i < 200; ++i) {
            const double value = std::ldexp(static_cast<double>(numerator(random)), -shift);
            ASSERT_EQ(format_fixed(value), reference_fixed(value)) << ::testing::PrintToString(value);
        }
    }
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 10000; ++i) {
        double value;
        const std::uint64_t pattern = bits(random);
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value) || value == 0.0) continue;
        if (i % 2 == 0) {  // most in and around the fixed-point range
            int exponent = 0;
            value = std::ldexp(std::frexp(value, &exponent), i % 120 - 60);
        }
        ASSERT_EQ(format_real(value), reference_real(value)) << ::testing::PrintToString(value);
    }
}

struct RecordCase {
    std::string name;
    std::function<void(std::string&)> write;
    std::string expected;
};

TEST(Records, FreeFormRecords) {
    const std::string route =
        "# guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) "
        "Integral(Grid=UltraFineGrid)";
    const std::string a67(67, 'a'), a68(68, 'a'), a70(70, 'a'), a79(79, 'a'), a80(80, 'a');
    const std::string x77(77, 'x'), x78(78, 'x'), x100(100, 'x'), z200(200, 'z');
    const std::string one = "   1.00000000000000     ";
    const std::string two = "   2.00000000000000     ";
    const std::string three = "   3.00000000000000     ";
    const std::string four = "   4.00000000000000     ";
    using sv = std::string_view;
    const RecordCase cases[] = {
        {"one blank", [](std::string& t) { append_record(t, {" "}); }, "  \n"},
        {"two blanks", [](std::string& t) { append_record(t, {"  "}); }, "   \n"},
        {"empty text", [](std::string& t) { append_record(t, {""}); }, " \n"},
        {"nprocshared 8", [](std::string& t) { append_record(t, {"%nprocshared=", 8}); },
         " %nprocshared=           8\n"},
        {"nprocshared -1", [](std::string& t) { append_record(t, {"%nprocshared=", -1}); },
         " %nprocshared=          -1\n"},
        {"texts without separators",
         [](std::string& t) { append_record(t, {"this type of bond is not defined", "C ", "Br"}); },
         " this type of bond is not definedC Br\n"},
        {"two texts", [](std::string& t) { append_record(t, {"ab", "cd"}); }, " abcd\n"},
        {"text, integer, text", [](std::string& t) { append_record(t, {"a", 5, "b"}); },
         " a           5 b\n"},
        {"text, integer, integer", [](std::string& t) { append_record(t, {"x", 1, 2}); },
         " x           1           2\n"},
        {"text, real", [](std::string& t) { append_record(t, {"x", 1.0}); }, " x" + one + "\n"},
        {"text, real, text", [](std::string& t) { append_record(t, {"x", 0.001, "y"}); },
         " x  1.000000000000000E-003 y\n"},
        {"number first", [](std::string& t) { append_record(t, {-7, "z"}); }, "          -7 z\n"},
        // the 110-character route: 80 + 32 characters
        {"route", [&](std::string& t) { append_record(t, {sv(route)}); },
         " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
         " 1) Integral(Grid=UltraFineGrid)\n"},
        // a text filling the line exactly ends it once
        {"79 characters", [&](std::string& t) { append_record(t, {sv(a79)}); }, " " + a79 + "\n"},
        {"80 characters", [&](std::string& t) { append_record(t, {sv(a80)}); }, " " + a79 + "\n a\n"},
        // a number that does not fit moves to a new line
        {"number fits", [&](std::string& t) { append_record(t, {sv(a67), 5}); },
         " " + a67 + "           5\n"},
        {"number moves", [&](std::string& t) { append_record(t, {sv(a68), 5}); },
         " " + a68 + "\n           5\n"},
        {"number moves after 70", [&](std::string& t) { append_record(t, {sv(a70), 5}); },
         " " + a70 + "\n           5\n"},
        {"seven integers", [](std::string& t) { append_record(t, {1, 2, 3, 4, 5, 6, 7}); },
         "           1           2           3           4           5           6\n           7\n"},
        {"four reals", [](std::string& t) { append_record(t, {"e", 1.0, 2.0, 3.0, 4.0}); },
         " e" + one + two + three + "\n" + four + "\n"},
        // a text that does not fit after something moves to a new line
        {"text fits after number", [&](std::string& t) { append_record(t, {5, sv(a67)}); },
         "           5 " + a67 + "\n"},
        {"text moves after number", [&](std::string& t) { append_record(t, {5, sv(a68)}); },
         "           5\n " + a68 + "\n"},
        {"text fits after text", [&](std::string& t) { append_record(t, {"ab", sv(x77)}); }, " ab" + x77 + "\n"},
        {"text moves after text", [&](std::string& t) { append_record(t, {"ab", sv(x78)}); },
         " ab\n " + x78 + "\n"},
        // ... and is split there when it is longer than 79 characters
        {"long text after text", [&](std::string& t) { append_record(t, {"ab", sv(x100)}); },
         " ab\n " + x100.substr(0, 79) + "\n " + x100.substr(79) + "\n"},
        {"long text after number", [&](std::string& t) { append_record(t, {5, sv(z200)}); },
         "           5\n " + z200.substr(0, 79) + "\n " + z200.substr(79, 79) + "\n " + z200.substr(158) + "\n"},
    };
    for (const RecordCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::string text = "before\n";  // a record appends whole lines
        k.write(text);
        EXPECT_EQ(text, "before\n" + k.expected);
        // no line over 80 characters
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            EXPECT_LE(end - start, 80u);
            start = end + 1;
        }
    }
    std::string nproc;
    append_record(nproc, {"%nprocshared=", 8});
    EXPECT_EQ(nproc.size(), 26u + 1u);
    std::string split;
    append_record(split, {sv(route)});
    EXPECT_EQ(split.find('\n'), 80u);
    EXPECT_EQ(split.size(), 80u + 1u + 32u + 1u);
}

TEST(Records, WriteRecordSeparatorAndMessage) {
    Sink sink;  // no descriptor: the text stays in the sink
    write_record(sink, {"%chk=", "formaldehyde_h.chk       "});
    write_separator_line(sink);
    EXPECT_EQ(sink.text, " %chk=formaldehyde_h.chk       \n--Link1--\n");

    std::string out;
    append_message(out, {std::string("too many hydrogen atoms attached:"), 4, std::string(",  please check your geometry")});
    EXPECT_EQ(out, " too many hydrogen atoms attached:           4 ,  please check your geometry\n");
}

// Control bytes in a message's texts (a group or a symbol as read) are shown
// escaped; every other byte, UTF-8 included, as it is.
TEST(Records, ControlBytesAreEscaped) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there", "tab\\x09here"},
        {"cr\rlf\n", "cr\\x0dlf\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 ~", "caf\xc3\xa9 ~"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        EXPECT_EQ(escape_control_bytes(k.text), k.shown);
        std::string out;
        append_message(out, {std::string("unknown group to add: "), k.text});
        EXPECT_EQ(out, " unknown group to add: " + k.shown + "\n");
    }
}

TEST(Records, AtomLines) {
    struct Case {
        std::string symbol;
        int width;
        Vec3 at;
        std::string expected;
    };
    const Case cases[] = {
        // the two layout examples
        {"C", 2, {0.0, 0.0, -0.529}, "C          0.0000000         0.0000000        -0.5290000"},
        {"H", 1, {0.0, 0.0, -0.529}, "H         0.0000000         0.0000000        -0.5290000"},
        {"C ", 2, {0.0, 0.0, -0.529}, "C          0.0000000         0.0000000        -0.5290000"},
        {"Li", 2, {1.5, -0.25, 0.123456789}, "Li         1.5000000        -0.2500000         0.1234568"},
        {"Cl", 2, {1234567.0, -99999.5, -0.00000004}, "Cl    **************    -99999.5000000         0.0000000"},
        {"B", 1, {nan, inf, -inf}, "B               NaN          Infinity         -Infinity"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.symbol + " width " + std::to_string(k.width));
        Sink sink;
        write_atom_line(sink, k.symbol, k.width, k.at);
        EXPECT_EQ(sink.text, k.expected + "\n");
        EXPECT_EQ(k.expected.size(), static_cast<std::size_t>(54 + k.width));
    }
}

TEST(Records, TextEquality) {
    struct Case {
        std::string_view left, right;
        bool equal;
    };
    const Case cases[] = {
        {"H", "H ", true},   {"Li", "Li ", true},  {"", "   ", true},   {"", "", true},
        {"BH3", "BH3", true}, {"li", "Li", false}, {"bh3", "BH3", false}, {"H", "HH", false},
        {"H", " H", false},  {"Cl", "C ", false},  {"C", "C\t", false}, {"A B", "A", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.left) + "|" + std::string(k.right));
        EXPECT_EQ(text_equal(k.left, k.right), k.equal);
        EXPECT_EQ(text_equal(k.right, k.left), k.equal);
    }
}

}  // namespace records_test
}  // namespace adductprep
