/*
 * Checks the text helpers that readers of decks and XYZ files build on: which bytes count as
 * blanks, trimming, splitting into words and lines, ASCII letter case, and strict number parsing.
 * Each test is a table of inputs with the exact expected result, so the edge cases double as a
 * specification. Blanks are space, tab and carriage return only, and every later case depends on
 * that set.
 */
#include "formats/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adductprep {
namespace text_test {

using Words = std::vector<std::string_view>;

TEST(Text, BlanksAreSpaceTabAndCarriageReturnOnly) {
    for (const char c : {' ', '\t', '\r'}) EXPECT_TRUE(is_blank(c)) << int(c);
    // A form feed, a vertical tab, a line feed, a no-break space's bytes: content.
    for (const char c : {'\f', '\v', '\n', '\0', 'a', '\xc2', '\xa0'}) EXPECT_FALSE(is_blank(c)) << int(c);
    // An empty line is blank; a form feed anywhere makes a line non-blank.
    EXPECT_TRUE(is_blank_line(""));
    EXPECT_TRUE(is_blank_line(" \t\r "));
    EXPECT_FALSE(is_blank_line(" \f "));
    EXPECT_FALSE(is_blank_line(" x"));
}

TEST(Text, TrimmingAndWords) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
        Words words;
    };
    // Trimming strips blanks only at the ends, so inner tabs and carriage returns stay, while
    // words split on any run of blanks; "C\r1.0\t\t2" trims to itself yet gives three words, and a
    // comma splits nothing.
    const Case cases[] = {
        {"", "", {}},
        {" \t\r", "", {}},
        {"a", "a", {"a"}},
        {"  a b\t c \r", "a b\t c", {"a", "b", "c"}},
        {"C\r1.0\t\t2", "C\r1.0\t\t2", {"C", "1.0", "2"}},
        {"\fx\v", "\fx\v", {"\fx\v"}},  // not blanks: they stay in the word
        {"a,b c", "a,b c", {"a,b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmed(c.text), c.trimmed) << c.text;
        EXPECT_EQ(words_of(c.text), c.words) << c.text;
    }
    // next_word consumes from the view: it skips leading blanks, and once nothing is left it
    // returns an empty word and leaves the view empty.
    std::string_view rest = " one  two ";
    EXPECT_EQ(next_word(rest), "one");
    EXPECT_EQ(next_word(rest), "two");
    EXPECT_EQ(next_word(rest), "");
    EXPECT_TRUE(rest.empty());
}

TEST(Text, LinesEndAtLineFeedsWithOrWithoutCarriageReturn) {
    struct Case {
        std::string_view text;
        Words lines;
    };
    // A carriage return is dropped only just before a line feed or at the very end; a final line
    // feed adds no empty line, so "\n\n" gives two lines, not three.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r", {"a", "b"}},         // a CR at the very end belongs to the line end
        {"a\r\r\nb", {"a\r", "b"}},     // one CR only: the other is the line's (a blank)
        {"a\rb\n", {"a\rb"}},           // a lone CR ends no line
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text;

    // After take_line the count is 1, and what remains ("  \t\r" and an empty line) is all blank.
    TextLines lines{"x\r\n  \t\r\n\n"};
    ASSERT_EQ(take_line(lines), "x");
    EXPECT_EQ(lines.number, 1);
    EXPECT_TRUE(only_blanks_left(lines));
    EXPECT_FALSE(only_blanks_left(TextLines{"\n\f\n"}));
}

TEST(Text, LetterCaseOfAsciiLettersOnly) {
    // Only ASCII A to Z change case; same_letters also needs equal lengths, and non-ASCII bytes
    // must match exactly.
    EXPECT_EQ(lower_case("B3LYP/6-31G*"), "b3lyp/6-31g*");
    EXPECT_EQ(lower_case("\xc3\x84"), "\xc3\x84");  // UTF-8 bytes are left alone
    EXPECT_TRUE(same_letters("NProcShared", "nprocshared"));
    EXPECT_FALSE(same_letters("mem", "mem "));
    EXPECT_FALSE(same_letters("\xc3\x84", "\xc3\xa4"));
}

TEST(Text, StrictNumbersAreWholeWordsFiniteAndPlain) {
    struct Case {
        std::string_view word;
        std::optional<double> value;
    };
    // One optional sign, at least one digit around an optional point, and an optional e or E
    // exponent with digits; anything else, including a value too large for a double, gives no
    // number.
    const Case cases[] = {
        {"0", 0.0},
        {"1.5", 1.5},
        {"-1.5", -1.5},
        {"+1.5", 1.5},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"-2.5e+2", -250.0},
        // Not numbers.
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.5x", std::nullopt},       // trailing junk
        {"1.5,", std::nullopt},
        {" 1.5", std::nullopt},       // blanks belong to no word
        {"1.5 ", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5D0", std::nullopt},      // the deck's exponent, not a plain one
        {"2*0.5", std::nullopt},      // the deck's repeat count
        {"0x1p3", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},        // one sign only
        {"--1", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"1e400", std::nullopt},      // beyond a double
    };
    for (const Case& c : cases) EXPECT_EQ(strict_number(c.word), c.value) << "'" << c.word << "'";
}

// Unlike strict_number, signed nan and inf spellings are accepted so a caller can report them;
// trailing text still fails.
TEST(Text, PrintedNumbersKeepWhatIsNotFiniteToBeReported) {
    EXPECT_EQ(printed_number("-1.5e2"), -150.0);
    EXPECT_EQ(printed_number("+2"), 2.0);
    EXPECT_TRUE(std::isnan(*printed_number("nan")));
    EXPECT_TRUE(std::isnan(*printed_number("-NaN")));
    EXPECT_EQ(printed_number("-inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(printed_number("1.5x"), std::nullopt);
    EXPECT_EQ(printed_number("nan-ish"), std::nullopt);
    EXPECT_EQ(printed_number(""), std::nullopt);
}

TEST(Text, StrictIntegersAndDigits) {
    struct Case {
        std::string_view word;
        std::optional<std::int64_t> integer;
        std::optional<std::int64_t> digits;
    };
    // strict_digits refuses any sign; leading zeros are fine; 9223372036854775808 is one past the
    // int64 maximum.
    const Case cases[] = {
        {"0", 0, 0},
        {"42", 42, 42},
        {"-7", -7, std::nullopt},
        {"+7", 7, std::nullopt},
        {"007", 7, 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt, std::nullopt},  // out of range
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-7", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strict_integer(c.word), c.integer) << "'" << c.word << "'";
        EXPECT_EQ(strict_digits(c.word), c.digits) << "'" << c.word << "'";
    }
    // The template type sets the range: one past int's maximum fails, and an unsigned target
    // refuses a minus sign.
    EXPECT_EQ(strict_integer<int>("2147483647"), 2147483647);
    EXPECT_EQ(strict_integer<int>("2147483648"), std::nullopt);
    EXPECT_EQ(strict_integer<unsigned>("-1"), std::nullopt);
}

}  // namespace text_test
}  // namespace adductprep
