// Ill-formed UTF-8 replaced by U+FFFD, one replacement for each maximal
// ill-formed part (Unicode 3.9, "U+FFFD Substitution of Maximal Subparts";
// the examples are those of its Table 3-8 and the cases the standard names).
#include "formats/utf8.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace adductprep {
namespace utf8_test {

constexpr std::string_view bad = "\xEF\xBF\xBD";

// Joins the parts (appending, which keeps GCC 12's -Wrestrict quiet about
// operator+ on a literal and a string).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

std::string r(int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += bad;
    return out;
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
    const struct {
        std::string_view in;
        std::string out;
    } cases[] = {
        {"pyridine", "pyridine"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},          // U+FFFD itself
        {"\xEF\xBF\xBC", "\xEF\xBF\xBC"},          // U+FFFC, just below the noncharacters
        {"a\xF5z", cat({"a", bad, "z"})},              // lead bytes that never occur
        {"\xF8\x88\x80\x80\x80", r(5)},
        {"\xFF\xFE", r(2)},
        {"\xC0\xAF", r(2)},                        // overlong '/'
        {"\xC1\xBF", r(2)},
        {"\xE0\x80\xAF", r(3)},                    // overlong, three bytes
        {"\xF0\x80\x80\xAF", r(4)},                // overlong, four bytes
        {"\xED\xA0\x80", r(3)},                    // surrogate U+D800
        {"\xED\xBF\xBF", r(3)},                    // surrogate U+DFFF
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF, just below them
        {"\xF4\x90\x80\x80", r(4)},                // above U+10FFFF
        {"\xEF\xBF\xBE", r(1)},                    // U+FFFE
        {"\xEF\xBF\xBF", r(1)},                    // U+FFFF
        {"\x80", r(1)},                            // a lone continuation byte
        {"\xE2\x82", r(1)},                        // truncated at the end
        {"\xE2\x82z", cat({bad, "z"})},                 // truncated before ASCII
        {"\xF0\x9F\x98", r(1)},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",  // Table 3-8
         cat({"a", bad, bad, bad, "b", bad, "c", bad, bad, "d"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(valid_utf8(c.in), c.out);
    }
}

}  // namespace utf8_test
}  // namespace adductprep
