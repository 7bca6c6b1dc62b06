/*
 * Checks parse_csv_table, which returns either a CsvTable or an Error. The first test feeds it a
 * leading '#' line, CRLF line ends, and quoted fields that hold a comma, a newline and doubled
 * quotes. It then reads cells by header name through column(), which comes back empty for an
 * unknown name. The second test runs malformed texts and checks the line each Error names and a
 * part of its reason.
 */
#include "formats/csv_table.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace adductprep {
namespace csv_table_test {

TEST(CsvTable, ReadsColumnsByNameWithQuotedFields) {
    const auto result = parse_csv_table(
        "# an old comment line, with commas\r\n"
        "molecule,title,gas_kj_mol\r\n"
        "CO,\"CO, BH3 on C1\",84.66\r\n"
        "x,\"two\nlines and \"\"quotes\"\"\",\n");
    ASSERT_TRUE(std::holds_alternative<CsvTable>(result));
    const CsvTable& t = std::get<CsvTable>(result);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_TRUE(t.column("title"));
    EXPECT_EQ(*t.column("gas_kj_mol"), 2u);
    EXPECT_FALSE(t.column("best"));
    EXPECT_EQ(t.rows[0][*t.column("title")], "CO, BH3 on C1");
    EXPECT_EQ(t.rows[0][2], "84.66");
    EXPECT_EQ(t.rows[1][1], "two\nlines and \"quotes\"");
    EXPECT_EQ(t.rows[1][2], "");
    EXPECT_EQ(t.lines[0], 3);
    EXPECT_EQ(t.lines[1], 4);
}

TEST(CsvTable, NamesTheLineOfAMalformedRecord) {
    const struct {
        std::string_view text;
        long line;
        std::string_view reason_part;
    } cases[] = {
        {"", 1, "no header"},
        {"# only a comment\n", 2, "no header"},
        {"a,b\n1,2\n1\n", 3, "1 fields, the header has 2"},
        {"a,b\n\"1\n2,3\n", 2, "not closed"},
        {"a,b\n1,2\n\"x\"y,3\n", 3, "after the closing"},
        {"a,b\n1,x\"y\n", 2, "quotation mark inside"},
        {"a,b\n\"multi\nline\",2\n1,2,3\n", 4, "3 fields"},
    };
    for (const auto& c : cases) {
        const auto result = parse_csv_table(c.text);
        ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.text;
        const auto& problem = std::get<Error>(result);
        EXPECT_EQ(problem.line, c.line) << c.text;
        EXPECT_NE(problem.reason.find(c.reason_part), std::string::npos) << c.text << ": " << problem.reason;
    }
}

}  // namespace csv_table_test
}  // namespace adductprep
