// The scan manifest: written with RFC 4180 quoting, read back the same.
#include <gtest/gtest.h>

#include "workflow/manifest.hpp"

namespace adductprep {
namespace {

std::string header() { return std::string(manifest_header) + "\n"; }
// Manifests written before the relax columns: 17 fields a row.
std::string old_header() { return std::string(manifest_header_without_relax) + "\n"; }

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
    acid.group.push_back('H');
    const std::string text = manifest_text({row, acid});
    // Quoted where a comma, a quotation mark or a line end is inside; doubled quotes.
    EXPECT_EQ(text, joined({header(),
                            "pyridine_N1_BF3.com,pyridine,,\"pyridine, BF3 on \"\"N1\"\"\",adduct,,,,,,,,,,"
                            "1.843 F12-H5,refused,\"line one\nline two\",,,\n"
                            ",,,,acid,,,,,H,,,,,,,,,,\n"}));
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

TEST(Manifest, RelaxColumnsComeLastAndReadBack) {
    ManifestRow row;
    row.file = "water_O1_H.com";
    row.kind = "adduct";
    row.status = "written";
    row.message = "H ended nearer O2 (1.100 A) than its site O1 (1.300 A)";
    row.relax_status = "moved";
    row.relax_energy_hartree = "-5.4";
    row.relax_bond_length = "1.300";
    const std::string text = manifest_text({row});
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "water_O1_H.com,,,,adduct,,,,,,,,,,,written,H ended nearer O2 (1.100 A) than its site O1 (1.300 A),"
              "moved,-5.4,1.300\n");
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const ManifestRow& back = std::get<std::vector<ManifestRow>>(parsed).at(0);
    EXPECT_EQ(back.relax_status, "moved");
    EXPECT_EQ(back.relax_energy_hartree, "-5.4");
    EXPECT_EQ(back.relax_bond_length, "1.300");
}

TEST(Manifest, AcceptsCarriageReturnLineEndsAndNoFinalLineEnd) {
    const std::string text = std::string(manifest_header_without_relax) + "\r\na.com,a,1,t,base,,,,,,,0,1,,,written,\r\n" +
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
        {joined({old_header(), good, "a.com,a,1\n"}), 3, "3 fields, expected 17"},
        {joined({old_header(), good, good, "\n"}), 4, "1 fields"},
        // A record spanning lines 3 and 4 is reported at its first line.
        {joined({old_header(), good, "\"a\nb\",", good}), 3, "18 fields"},
        {old_header() + "a.com,\"open\n", 2, "not closed"},
        {old_header() + "a\"b,a,1,t,base,,,,,,,0,1,,,written,\n", 2, "quotation mark inside"},
        {old_header() + "\"a\"b,a,1,t,base,,,,,,,0,1,,,written,\n", 2, "after the closing"},
        // The current header wants the three relax columns on every row.
        {joined({header(), good}), 2, "17 fields, expected 20"},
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

}  // namespace
}  // namespace adductprep
