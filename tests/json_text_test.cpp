#include "formats/json_text.hpp"

#include <gtest/gtest.h>

namespace adductprep {
namespace json_text_test {

std::string json(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonText, EscapesWhatCouldEndAScriptOrBreakTheParse) {
    const struct {
        std::string_view raw;
        std::string_view expected;
    } cases[] = {
        {"pyridine", "\"pyridine\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"</script><script>alert(1)</script>", "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""},
        {"<!-- a & b", "\"\\u003c!-- a \\u0026 b\""},
        {"tab\there\nnew\x01", "\"tab\\u0009here\\u000anew\\u0001\""},
        {"del\x7f", "\"del\\u007f\""},
        // Valid UTF-8 stays as it is: A-ring (C3 85), euro (E2 82 AC), an emoji (F0 9F 98 80).
        {"\xc3\x85 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\x85 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // Line and paragraph separators end a line in older JavaScript.
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "\"a\\u2028b\\u2029\""},
        // Not UTF-8: a lone byte, an overlong slash, a surrogate, a cut sequence, beyond U+10FFFF.
        {"\xff", "\"\\ufffd\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json(c.raw), c.expected) << c.raw;
}

}  // namespace json_text_test
}  // namespace adductprep
