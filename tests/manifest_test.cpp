// The scan manifest: written with RFC 4180 quoting, read back the same.
#include <gtest/gtest.h>

#include "workflow/manifest.hpp"

namespace adductprep {
namespace {

// The rows below have the 17 columns of a manifest without route settings,
// which is still read.
std::string header() { return std::string(manifest_header_without_settings) + "\n"; }

// Pieces appended in turn (a chain of + on strings trips a false -Wrestrict in GCC 12).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (const std::string_view piece : pieces) out.append(piece);
    return out;
}

TEST(Manifest, WritesQuotedFieldsAndReadsThemBack) {
    ManifestRow row;
    row.file = "pyridine_N1_BF3.com";
    row.molecule = "pyridine";
    row.title = "pyridine, BF3 on \"N1\"";
    row.kind = "adduct";
    row.closest_contact = "1.843 F12-H5";
    row.status = "refused";
    row.message = "line one\nline two";
    ManifestRow acid;
    acid.kind = "acid";
    acid.group = "H";
    const std::string text = manifest_text({row, acid});
    // Quoted where a comma, a quotation mark or a line end is inside; doubled quotes.
    EXPECT_EQ(text, std::string(manifest_header) + "\n" +
                        "pyridine_N1_BF3.com,pyridine,,\"pyridine, BF3 on \"\"N1\"\"\",adduct,,,,,,,,,,"
                        "1.843 F12-H5,refused,\"line one\nline two\",,,,,\n"
                        ",,,,acid,,,,,H,,,,,,,,,,,,\n");
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, row.title);
    EXPECT_EQ(rows[0].message, row.message);
    EXPECT_EQ(rows[0].closest_contact, row.closest_contact);
    EXPECT_EQ(rows[1].group, "H");
    EXPECT_EQ(manifest_text(rows), text);
}

TEST(Manifest, AcceptsCarriageReturnLineEndsAndNoFinalLineEnd) {
    const std::string text = std::string(manifest_header_without_settings) + "\r\na.com,a,1,t,base,,,,,,,0,1,,,written,\r\n" +
                             "b.com,,,\"x\r\ny\",acid,,,,,Li,,1,1,,,written,";
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].status, "written");
    EXPECT_EQ(rows[1].title, "x\r\ny");
    EXPECT_EQ(rows[1].message, "");
}

TEST(Manifest, ReportsTheLineOfEachProblem) {
    const std::string good = "a.com,a,1,t,base,,,,,,,0,1,,,written,\n";
    const struct {
        std::string text;
        long line;
        const char* reason_part;
    } cases[] = {
        {"", 1, "empty"},
        {"file,molecule\n", 1, "header"},
        {joined({header(), good, "a.com,a,1\n"}), 3, "3 fields, expected 17"},
        {joined({header(), good, good, "\n"}), 4, "1 fields"},
        // A record spanning lines 3 and 4 is reported at its first line.
        {joined({header(), good, "\"a\nb\",", good}), 3, "18 fields"},
        {header() + "a.com,\"open\n", 2, "not closed"},
        {header() + "a\"b,a,1,t,base,,,,,,,0,1,,,written,\n", 2, "quotation mark inside"},
        {header() + "\"a\"b,a,1,t,base,,,,,,,0,1,,,written,\n", 2, "after the closing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_manifest(c.text);
        ASSERT_TRUE(std::holds_alternative<ManifestError>(parsed));
        EXPECT_EQ(std::get<ManifestError>(parsed).line, c.line);
        EXPECT_NE(std::get<ManifestError>(parsed).reason.find(c.reason_part), std::string::npos)
            << std::get<ManifestError>(parsed).reason;
    }
}

// The route settings are the last five columns; a name a spreadsheet would
// take for a formula is written with an apostrophe and read back without it.
TEST(Manifest, RouteSettingsAndFormulaLikeNamesReadBack) {
    ManifestRow row;
    row.file = "-x_base.com";
    row.molecule = "-x";
    row.title = "=cmd|' /C calc'!A0 - free molecule";
    row.kind = "base";
    row.charge = "-1";
    row.status = "written";
    row.method1 = "B3LYP/6-31G(d)";
    row.method2 = "M06-2X/def2-TZVP";
    row.solvent = "smd";
    row.nproc = "4";
    row.mem = "500MB";
    const std::string text = manifest_text({row});
    EXPECT_EQ(text, std::string(manifest_header) + "\n" +
                        "'-x_base.com,'-x,,'=cmd|' /C calc'!A0 - free molecule,base,,,,,,,-1,,,,written,,"
                        "B3LYP/6-31G(d),M06-2X/def2-TZVP,smd,4,500MB\n");
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const ManifestRow& back = std::get<std::vector<ManifestRow>>(parsed).at(0);
    EXPECT_EQ(back.file, row.file);
    EXPECT_EQ(back.molecule, row.molecule);
    EXPECT_EQ(back.title, row.title);
    EXPECT_EQ(back.charge, "-1");
    EXPECT_EQ(back.method1, row.method1);
    EXPECT_EQ(back.method2, row.method2);
    EXPECT_EQ(back.solvent, "smd");
    EXPECT_EQ(back.nproc, "4");
    EXPECT_EQ(back.mem, "500MB");
    // A 17-column row under the full header is an error, and the reverse.
    EXPECT_TRUE(std::holds_alternative<ManifestError>(
        parse_manifest(std::string(manifest_header) + "\na.com,a,1,t,base,,,,,,,0,1,,,written,\n")));
    EXPECT_TRUE(std::holds_alternative<ManifestError>(parse_manifest(header() + text.substr(text.find('\n') + 1))));
}

}  // namespace
}  // namespace adductprep
