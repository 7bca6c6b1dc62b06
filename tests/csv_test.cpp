// CSV fields: RFC 4180 quoting, and the apostrophe that keeps a spreadsheet
// from taking a name for a formula.
#include "formats/csv.hpp"

#include <gtest/gtest.h>

namespace adductprep {
namespace csv_test {

std::string field(std::string_view text) {
    std::string out;
    append_csv_field(out, text);
    return out;
}

TEST(Csv, FormulaLikeTextsGetAnApostropheNumbersDoNot) {
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"-", "'-"},
        {"'=x", "''=x"},  // so that reading it back gives "'=x" again
        {"pyridine", "pyridine"},
        {"a=b", "a=b"},
        {"'quoted'", "'quoted'"},
        {"", ""},
        // Numbers as the tables write them keep their sign.
        {"-139.1424109530", "-139.1424109530"},
        {"-1e-05", "-1e-05"},
        {"84.66", "84.66"},
        {"-0", "-0"},
        // Not numbers, though they look a little like them.
        {"-inf", "'-inf"},
        {"-nan", "'-nan"},
        {"-1-", "'-1-"},
        {"+5", "'+5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(field(c.in), c.out);
    }
}

TEST(Csv, ReadingBackTakesOffOnlyTheAddedApostrophe) {
    // The field text as a CSV reader gives it (quotes undone), then ours.
    for (const std::string_view text : {"=x", "'=x", "''@y", "-2+3", "-5", "'", "'a", "''", "plain", "'-inf"}) {
        SCOPED_TRACE(text);
        std::string written = field(text);
        if (written.size() >= 2 && written.front() == '"') written = written.substr(1, written.size() - 2);
        EXPECT_EQ(csv_field_text(written), text);
    }
    EXPECT_EQ(csv_field_text("'a"), "'a");
    EXPECT_EQ(csv_field_text("'-5"), "'-5");  // "-5" is never guarded, so "'-5" was written as typed
}

}  // namespace csv_test
}  // namespace adductprep
