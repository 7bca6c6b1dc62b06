// List-directed reading: separators, null values, slashes, repeat counts,
// number forms, quoted and unquoted texts, and the statuses of bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "formats/list_read.hpp"
#include "io/status.hpp"

namespace adductprep {
namespace list_read_test {

struct Outcome {
    bool stopped = false;
    int status = 0;
    std::string err;
    long lines = 0;  // lines consumed
};

// Runs `read` on an in-memory input; a stop is caught and reported.
Outcome attempt(const std::string& text, const std::function<std::optional<Error>(LineSource&)>& read) {
    LineSource input = lines_from_text(text);
    Outcome outcome;
    if (const auto error = read(input)) {
        outcome.stopped = true;
        outcome.status = exit_status(error->kind);
        outcome.err = "adductprep: " + error->reason + "\n";
    }
    outcome.lines = input.lines_read;
    return outcome;
}

std::vector<Field> int_fields(std::vector<std::int32_t>& values) {
    std::vector<Field> fields;
    for (std::int32_t& v : values) fields.emplace_back(&v);
    return fields;
}

std::vector<Field> text_fields(std::vector<std::string>& values) {
    std::vector<Field> fields;
    for (std::string& v : values) fields.emplace_back(std::span<char>(v.data(), v.size()));
    return fields;
}

constexpr std::int32_t a = 11, b = 22, c = 33;  // values the fields hold before the read

struct IntCase {
    std::string text;
    std::vector<std::int32_t> expected;  // one per field; starts as {a, b, c, ...}
    long lines;
};

TEST(ListRead, IntegersSeparatorsNullsSlashesRepeats) {
    const IntCase cases[] = {
        // separators: blanks, tabs, commas with blanks around them, line ends
        {"7\n", {7}, 1},
        {"1 2\t3\n", {1, 2, 3}, 1},
        {"1,2,3\n", {1, 2, 3}, 1},
        {"  1 ,  2\t,3  \n", {1, 2, 3}, 1},
        {"1\n2\n\n3\n", {1, 2, 3}, 4},
        {"1\n,2\n", {1, 2}, 2},    // the comma after a line end belongs to the same separator
        {"5,\n6\n", {5, 6}, 2},
        // empty lines and blank lines before a value are passed over
        {"\n   \n7 8\n", {7}, 3},
        {"\t\n\n\n9\n", {9}, 4},
        // the rest of the line after the last value is dropped
        {"1 2 3 4 5\n9\n", {1, 2}, 1},
        {"1 2 junk\n", {1, 2}, 1},
        {"2, 3\n", {2}, 1},
        // null values keep what the field held
        {",5\n", {a, 5}, 1},
        {"5,,6\n", {5, b, 6}, 1},
        {",,\n", {a, b}, 1},
        {",\n", {a}, 1},
        {" , 7\n", {a, 7}, 1},
        {",\n,\n8\n", {a, b, 8}, 3},
        // a slash ends the read: the fields not yet filled keep their values
        {"/\n", {a}, 1},
        {"/ 5\n", {a}, 1},
        {"1 / 2\n3\n", {1, b}, 1},
        {"1/2\n", {1, b}, 1},
        {"1,/\n", {1, b}, 1},
        {"1\n/\n2\n", {1, b, c}, 2},
        // repeat counts: r*value and r* (r null values)
        {"3*7\n", {7, 7, 7}, 1},
        {"2*7 8\n", {7, 7, 8}, 1},
        {"1*5 6\n", {5, 6}, 1},
        {"3*7\n", {7, 7}, 1},  // more copies than fields
        {"2* 8\n", {a, b, 8}, 1},
        {"2*,8\n", {a, b, 8}, 1},
        {"2*\n8\n", {a, b, 8}, 2},
        {"2*\n", {a, b}, 1},
        {"2*/\n", {a, b, c}, 1},
        {"2*-1.5\n", {-1, -1}, 1},
        // integers in real form are truncated toward zero
        {"2.9\n", {2}, 1},
        {"-1.5\n", {-1}, 1},
        {"-0.5\n", {0}, 1},
        {".5\n", {0}, 1},
        {"1.\n", {1}, 1},
        {"1E1\n", {10}, 1},
        {"1e1\n", {10}, 1},
        {"1d1\n", {10}, 1},
        {"1D1\n", {10}, 1},
        {"1q1\n", {10}, 1},
        {"1Q1\n", {10}, 1},
        {"1.5e0\n", {1}, 1},
        {"1E+1\n", {10}, 1},
        {"25E-1\n", {2}, 1},
        {"+7\n", {7}, 1},
        {"007\n", {7}, 1},
        {"-0\n", {0}, 1},
        // the ends of the 32-bit range
        {"2147483647\n", {2147483647}, 1},
        {"-2147483648\n", {std::numeric_limits<std::int32_t>::min()}, 1},
        {"2147483647.9\n", {2147483647}, 1},
        {"-2147483648.9\n", {std::numeric_limits<std::int32_t>::min()}, 1},
        {"2.147483647e9\n", {2147483647}, 1},
        // line ends: CR LF, a CR at the very end of the input
        {"1\r\n2\r\n", {1, 2}, 2},
        {"\r\n7\r\n", {7}, 2},
        {"4\r", {4}, 1},
        {"4 5\r", {4, 5}, 1},
    };
    for (const IntCase& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.text));
        std::vector<std::int32_t> values = {a, b, c, 44, 55};
        values.resize(k.expected.size());
        const std::vector<Field> fields = int_fields(values);
        const Outcome outcome = attempt(k.text, [&](LineSource& io) { return free_form_read(io, fields); });
        EXPECT_FALSE(outcome.stopped) << outcome.err;
        EXPECT_EQ(values, k.expected);
        EXPECT_EQ(outcome.lines, k.lines);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(ListRead, Reals) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"1", 1.0},
        {"-0.529", -0.529},
        {"0.676", 0.676},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1.5D2", 150.0},
        {"1.5d+2", 150.0},
        {"2.5q-1", 0.25},
        {"2.5Q-1", 0.25},
        {"-3E0", -3.0},
        {"1e-5", 1e-5},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        // underflow reads as the nearest double
        {"1e-400", 0.0},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"3*2.5", 2.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        double value = 99.0;
        const Outcome outcome = attempt(k.text + "\n", [&](LineSource& io) { return free_form_read(io, {&value}); });
        EXPECT_FALSE(outcome.stopped) << outcome.err;
        EXPECT_EQ(value, k.expected);
    }
}

struct TextCase {
    std::string text;
    std::vector<std::string> expected;  // one per field, each of its field's width
    long lines;
};

TEST(ListRead, Texts) {
    const TextCase cases[] = {
        // cut or padded to the field, letter case kept
        {"BF3 adduct\n", {"BF3"}, 1},
        {"'BF3 adduct'\n", {"BF3"}, 1},
        {"H\n", {"H  "}, 1},
        {"Li\n", {"Li "}, 1},
        {"bh3\n", {"bh3"}, 1},
        {"Cl1\n", {"Cl"}, 1},
        // an unquoted text ends at a blank, a tab, a comma or the line end
        {"ab,cd\n", {"ab   "}, 1},
        {"ab\tcd\n", {"ab   "}, 1},
        {"  \n\n  name  rest\n", {"name "}, 3},
        {"ab cd\n", {"ab   ", "cd   "}, 1},
        {"ab\ncd\n", {"ab   ", "cd   "}, 2},
        // ... but not at a slash: paths need no quotes
        {"results/mol.com\n", {"results/mol.com          "}, 1},
        {"~/jobs/x.com\n", {"~/jobs/x.com             "}, 1},
        {"/tmp/mol.com\n", {"/tmp/mol.com             "}, 1},
        {"a/b c\n", {"a/b  ", "c    "}, 1},
        // quoted texts: blanks, commas and slashes inside, the mark doubled
        {"'a,b c/d'\n", {"a,b c/d"}, 1},
        {"'it''s'\n", {"it's  "}, 1},
        {"\"say \"\"hi\"\"\"\n", {"say \"hi\""}, 1},
        {"'a\"b'\n", {"a\"b"}, 1},
        {"\"a'b\"\n", {"a'b"}, 1},
        {"''\n", {"   "}, 1},
        {"'ab'/\n", {"ab "}, 1},
        {"'ab' 'cd'\n", {"ab ", "cd "}, 1},
        {"'ab','cd'\n", {"ab ", "cd "}, 1},
        // a line end inside the quotes adds nothing
        {"'ab\ncd'\n", {"abcd "}, 2},
        {"'ab\n\ncd'\n", {"abcd "}, 3},
        // null values and repeat counts
        {",\n", {"xyz"}, 1},
        {", ok\n", {"xyz", "ok "}, 1},
        {"2*ab\n", {"ab ", "ab "}, 1},
        {"2*'a b'\n", {"a b", "a b"}, 1},
        // line ends: CR LF and a final CR are dropped, any other CR is kept
        {"name\r\n", {"name "}, 1},
        {"name\r", {"name "}, 1},
        {"a\rb\n", {"a\rb  "}, 1},
        {"'a\r\nb'\n", {"ab   "}, 2},
    };
    for (const TextCase& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.text));
        std::vector<std::string> values;
        for (const std::string& e : k.expected) values.push_back(e == "xyz" ? "xyz" : std::string(e.size(), 'z'));
        const std::vector<Field> fields = text_fields(values);
        const Outcome outcome = attempt(k.text, [&](LineSource& io) { return free_form_read(io, fields); });
        EXPECT_FALSE(outcome.stopped) << outcome.err;
        EXPECT_EQ(values, k.expected);
        EXPECT_EQ(outcome.lines, k.lines);
    }
}

// One read per atom: a symbol of two characters and three coordinates.
TEST(ListRead, AtomLines) {
    struct Case {
        std::string text;
        std::string symbol;
        double x, y, z;
    };
    const Case cases[] = {
        {"C    0.000000    0.000000   -0.529000\n", "C ", 0.0, 0.0, -0.529},
        {"Cl1 1.0 2.0 3.0\n", "Cl", 1.0, 2.0, 3.0},
        {"O 1 2 3 8\n", "O ", 1.0, 2.0, 3.0},  // a fifth column is dropped
        {"H\t1,2,3\n", "H ", 1.0, 2.0, 3.0},
        {"Br 1\n2\n3\n", "Br", 1.0, 2.0, 3.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.text));
        std::string symbol = "??";
        double x = 9, y = 9, z = 9;
        const Outcome outcome = attempt(k.text, [&](LineSource& io) {
            return free_form_read(io, {std::span<char>(symbol.data(), symbol.size()), &x, &y, &z});
        });
        EXPECT_FALSE(outcome.stopped) << outcome.err;
        EXPECT_EQ(symbol, k.symbol);
        EXPECT_EQ(x, k.x);
        EXPECT_EQ(y, k.y);
        EXPECT_EQ(z, k.z);
    }
}

// Each read starts on the next unread line; a read with no items consumes
// exactly one line, an empty one too.
TEST(ListRead, ReadsInSequence) {
    const std::string text = "1 2 3\n4\n\ntitle line\n   \n'ab\ncd' 5\n6\n";
    std::int32_t first = 0, second = 0, last = 0;
    std::string quoted = "....";
    const Outcome outcome = attempt(text, [&](LineSource& io) {
        if (auto problem = free_form_read(io, {&first})) return problem;   // line 1, the 2 and 3 are dropped
        if (auto problem = free_form_read(io, {&second})) return problem;  // line 2
        if (auto problem = skip_line(io)) return problem;                  // line 3, empty
        if (auto problem = skip_line(io)) return problem;                  // line 4
        if (auto problem = skip_line(io)) return problem;                  // line 5, blanks
        // Lines 6 and 7; the 5 is dropped.
        if (auto problem = free_form_read(io, {std::span<char>(quoted.data(), quoted.size())})) return problem;
        return free_form_read(io, {&last});                                // line 8
    });
    EXPECT_FALSE(outcome.stopped) << outcome.err;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(quoted, "abcd");
    EXPECT_EQ(last, 6);
    EXPECT_EQ(outcome.lines, 8);
}

enum class Kind { integer, real, text, skip };

struct ErrorCase {
    std::string text;
    Kind kind;
    int status;
    std::string shown;  // what the diagnostic quotes, if anything
};

TEST(ListRead, BadInputStopsWithItsStatus) {
    const ErrorCase cases[] = {
        // end of input: 24
        {"", Kind::integer, 24, ""},
        {"\n\n", Kind::integer, 24, ""},
        {"   \n\t\n", Kind::real, 24, ""},
        {"", Kind::text, 24, ""},
        {"", Kind::skip, 24, ""},
        {",\n", Kind::skip, 0, ""},  // (control: a skip takes any line)
        {"'abc\n", Kind::text, 24, ""},
        {"2*\n", Kind::skip, 0, ""},
        // malformed: 59
        {"abc\n", Kind::integer, 59, "'abc'"},
        {"abc\n", Kind::real, 59, "'abc'"},
        {"NaN\n", Kind::integer, 59, "'NaN'"},
        {"NaN\n", Kind::real, 59, "'NaN'"},
        {"nan\n", Kind::real, 59, "'nan'"},
        {"Infinity\n", Kind::real, 59, "'Infinity'"},
        {"-Infinity\n", Kind::real, 59, "'-Infinity'"},
        {"inf\n", Kind::real, 59, "'inf'"},
        {"inf\n", Kind::integer, 59, "'inf'"},
        {"1.5e\n", Kind::real, 59, "'1.5e'"},
        {"1e+\n", Kind::real, 59, "'1e+'"},
        {".\n", Kind::real, 59, "'.'"},
        {".\n", Kind::integer, 59, "'.'"},
        {"--1\n", Kind::integer, 59, "'--1'"},
        {"+\n", Kind::integer, 59, "'+'"},
        {"0x10\n", Kind::integer, 59, "'0x10'"},
        {"0x1p3\n", Kind::real, 59, "'0x1p3'"},
        {"1.5.2\n", Kind::real, 59, "'1.5.2'"},
        {"e5\n", Kind::real, 59, "'e5'"},
        {"1e5.5\n", Kind::real, 59, "'1e5.5'"},
        {"12abc\n", Kind::integer, 59, "'12abc'"},
        {"'5'\n", Kind::integer, 59, ""},
        {"0*5\n", Kind::integer, 59, ""},
        {"7\r8\n", Kind::integer, 59, "'7\\x0d8'"},  // a CR inside a line is no separator
        {"'ab'cd\n", Kind::text, 59, ""},
        // out of range: 64
        {"2147483648\n", Kind::integer, 64, "'2147483648'"},
        {"-2147483649\n", Kind::integer, 64, "'-2147483649'"},
        {"99999999999999999999\n", Kind::integer, 64, ""},
        {"1e10\n", Kind::integer, 64, "'1e10'"},
        {"2147483648.0\n", Kind::integer, 64, ""},
        {"-2.2e9\n", Kind::integer, 64, ""},
        {"1e400\n", Kind::integer, 64, ""},
        {"1e400\n", Kind::real, 64, "'1e400'"},
        {"-1e400\n", Kind::real, 64, ""},
        {"1D999\n", Kind::real, 64, ""},
    };
    for (const ErrorCase& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.text));
        std::int32_t integer = 0;
        double real = 0.0;
        std::string text = "   ";
        const Outcome outcome = attempt(k.text, [&](LineSource& io) {
            switch (k.kind) {
                case Kind::integer: return free_form_read(io, {&integer});
                case Kind::real: return free_form_read(io, {&real});
                case Kind::text: return free_form_read(io, {std::span<char>(text.data(), text.size())});
                case Kind::skip: return skip_line(io);
            }
            return std::optional<Error>();
        });
        if (k.status == 0) {
            EXPECT_FALSE(outcome.stopped);
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        ASSERT_TRUE(outcome.stopped);
        EXPECT_EQ(outcome.status, k.status);
        // One diagnostic line on standard error naming the error number.
        EXPECT_EQ(outcome.err.rfind("adductprep: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("error " + std::to_string(k.status)), std::string::npos) << outcome.err;
        ASSERT_FALSE(outcome.err.empty());
        EXPECT_EQ(outcome.err.back(), '\n');
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        if (!k.shown.empty()) {
            EXPECT_NE(outcome.err.find(k.shown), std::string::npos) << outcome.err;
        }
    }
}

// The value read before a failure stays, a failure in a later field of the
// same read still stops it.
TEST(ListRead, FailureInALaterField) {
    std::int32_t first = 0, second = 0;
    const Outcome outcome = attempt("5 x\n", [&](LineSource& io) { return free_form_read(io, {&first, &second}); });
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.status, 59);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 0);

    const Outcome at_end = attempt("5\n\n", [&](LineSource& io) { return free_form_read(io, {&first, &second}); });
    ASSERT_TRUE(at_end.stopped);
    EXPECT_EQ(at_end.status, 24);
}

// Of a line longer than the limit the reader keeps the start: values there
// read as always, the rest of the line is dropped as after any last value,
// but a read that needs what lies beyond the kept part stops with 59 rather
// than take a value cut short.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

TEST(ListRead, LongLines) {
    const std::string blanks(line_limit, ' ');
    const std::string beyond = "adductprep: syntax error on standard input, line 1: a value beyond the first " +
                               std::to_string(line_limit) + " bytes of the line (error 59)";
    struct Case {
        std::string text;
        int fields;        // integers read
        int status;        // 0: read
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {joined({"7", blanks, "\n"}), 1, 0, {7}},
        {joined({"7 8", blanks, "9\n"}), 2, 0, {7, 8}},
        {joined({blanks.substr(2), "7 ", blanks, "\n"}), 1, 0, {7}},
        {joined({"7,", blanks, "\n"}), 1, 0, {7}},
        {joined({blanks, "7\n"}), 1, 59, {}},                          // the value lies beyond
        {joined({blanks.substr(1), "77\n"}), 1, 59, {}},               // the value runs over the limit
        {joined({std::string(line_limit + 5, '1'), "\n"}), 1, 59, {}},  // digits past the limit
        {joined({"5", blanks, "\n6\n"}), 2, 59, {}},  // the next value could be on the rest of the line
        {joined({"3*", std::string(line_limit, '4'), "\n"}), 1, 59, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 20) + "... " + std::to_string(k.text.size()) + " bytes");
        std::vector<std::int32_t> values(static_cast<std::size_t>(k.fields), 0);
        const std::vector<Field> fields = int_fields(values);
        const Outcome outcome = attempt(k.text, [&](LineSource& io) { return free_form_read(io, fields); });
        EXPECT_EQ(outcome.status, k.status) << outcome.err;
        if (k.status == 0) {
            EXPECT_EQ(values, k.expected);
        } else {
            EXPECT_EQ(outcome.err.rfind(beyond, 0), 0u) << outcome.err;
        }
    }

    // A long label line is skipped whole; the value after it reads as usual.
    std::int32_t value = 0;
    const Outcome skipped = attempt(joined({std::string(3 * line_limit, 'x'), "\n8\n"}), [&](LineSource& io) {
        if (auto problem = skip_line(io)) return problem;
        return free_form_read(io, {&value});
    });
    EXPECT_FALSE(skipped.stopped) << skipped.err;
    EXPECT_EQ(value, 8);
    EXPECT_EQ(skipped.lines, 2);

    // A quoted text that runs past the kept part.
    std::string text(25, ' ');
    const Outcome quoted = attempt(joined({"'", std::string(line_limit + 10, 'q'), "'\n"}), [&](LineSource& io) {
        return free_form_read(io, {std::span<char>(text.data(), text.size())});
    });
    EXPECT_EQ(quoted.status, 59) << quoted.err;

    // An atom line with a long comment after its values.
    char symbol[2] = {' ', ' '};
    Vec3 xyz;
    const Outcome atom = attempt(joined({"C 1.5 -2 3e0", blanks, "comment\n"}), [&](LineSource& io) {
        return read_atom_line(io, std::span<char>(symbol, 2), xyz);
    });
    EXPECT_FALSE(atom.stopped) << atom.err;
    EXPECT_EQ(symbol[0], 'C');
    EXPECT_EQ(xyz.x, 1.5);
    EXPECT_EQ(xyz.y, -2.0);
    EXPECT_EQ(xyz.z, 3.0);
}

}  // namespace list_read_test
}  // namespace adductprep
