// The scan manifest: written with RFC 4180 quoting, read back the same.
#include <gtest/gtest.h>

#include "workflow/manifest.hpp"
#include "workflow/manifest_merge.hpp"
#include "formats/sha256.hpp"

namespace adductprep {
namespace manifest_test {

std::string header() { return manifest_header() + "\n"; }
// Manifests written before the job_sha256 column: 17 fields a row.
std::string old_header() { return manifest_header(1) + "\n"; }
// Manifests with the digest but written before the route settings: 18 fields.
std::string digest_header() { return manifest_header(2) + "\n"; }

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
    row.job_sha256 = "ab01";
    ManifestRow acid;
    acid.kind = "acid";
    acid.group.push_back('H');
    const std::string text = manifest_text({row, acid});
    // Quoted where a comma, a quotation mark or a line end is inside; doubled quotes.
    EXPECT_EQ(text, joined({header(),
                            "pyridine_N1_BF3.com,pyridine,,\"pyridine, BF3 on \"\"N1\"\"\",adduct,,,,,,,,,,"
                            "1.843 F12-H5,refused,\"line one\nline two\",ab01,,,,,,,,,,,,,,\n"
                            ",,,,acid,,,,,H,,,,,,,,,,,,,,,,,,,,,,\n"}));
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, row.title);
    EXPECT_EQ(rows[0].message, row.message);
    EXPECT_EQ(rows[0].closest_contact, row.closest_contact);
    EXPECT_EQ(rows[0].job_sha256, "ab01");
    EXPECT_EQ(rows[1].group, "H");
    EXPECT_EQ(manifest_text(rows), text);
}

TEST(Manifest, RelaxColumnsComeLastAndReadBack) {
    ManifestRow row;
    row.file = "water_O1_H.com";
    row.kind = "adduct";
    row.status = "written";
    row.message = "H ended nearer O2 (1.100 A) than its site O1 (1.300 A)";
    row.job_sha256 = "cd02";
    row.relax_status = "moved";
    row.relax_energy_hartree = "-5.4";
    row.relax_bond_length = "1.300";
    const std::string text = manifest_text({row});
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "water_O1_H.com,,,,adduct,,,,,,,,,,,written,H ended nearer O2 (1.100 A) than its site O1 (1.300 A),"
              "cd02,,,,,,moved,-5.4,1.300,,,,,,\n");
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const ManifestRow& back = std::get<std::vector<ManifestRow>>(parsed).at(0);
    EXPECT_EQ(back.job_sha256, "cd02");
    EXPECT_EQ(back.relax_status, "moved");
    EXPECT_EQ(back.relax_energy_hartree, "-5.4");
    EXPECT_EQ(back.relax_bond_length, "1.300");
}

// Manifests of scans before --relax have the digest and the settings but no relax columns.
TEST(Manifest, ReadsTheHeaderWithTheDigestButWithoutRelaxColumns) {
    const std::string text =
        manifest_header(3) + "\na.com,a,1,t,base,,,,,,,0,1,,,written,,ab01,,,,,\n";
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const ManifestRow& row = std::get<std::vector<ManifestRow>>(parsed).at(0);
    EXPECT_EQ(row.job_sha256, "ab01");
    EXPECT_EQ(row.relax_status, "");
    EXPECT_EQ(row.relax_bond_length, "");
    // Written back, the row has all columns.
    EXPECT_EQ(manifest_text({row}), header() + "a.com,a,1,t,base,,,,,,,0,1,,,written,,ab01,,,,,,,,,,,,,,\n");
}

// A manifest of scan --relax before the conformer column reads with it
// empty, and is written back with it.
TEST(Manifest, ReadsTheHeaderWithoutTheConformerColumn) {
    const std::string text = manifest_header(6) +
                             "\na.com,a,1,t,base,,,,,,,0,1,,,written,,ab01,m1,m2,pcm,8,500MB,converged,-5.1,,gaussian,"
                             "-5,-5.02,,\n";
    const auto parsed = parse_manifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const ManifestRow& row = std::get<std::vector<ManifestRow>>(parsed).at(0);
    EXPECT_EQ(row.relax_gibbs_hartree, "-5.02");
    EXPECT_EQ(row.conformers, "");
    ManifestRow won = row;
    won.conformers = "3 of 7";
    const std::string written = manifest_text({won});
    EXPECT_EQ(written.substr(written.find('\n') + 1),
              "a.com,a,1,t,base,,,,,,,0,1,,,written,,ab01,m1,m2,pcm,8,500MB,converged,-5.1,,gaussian,-5,-5.02,,,3 of 7\n");
    EXPECT_EQ(std::get<std::vector<ManifestRow>>(parse_manifest(written)).at(0).conformers, "3 of 7");
    EXPECT_EQ(manifest_header(7), manifest_header(6) + ",conformers");
}

TEST(Manifest, AcceptsCarriageReturnLineEndsAndNoFinalLineEnd) {
    const std::string text = manifest_header(1) + "\r\na.com,a,1,t,base,,,,,,,0,1,,,written,\r\n" +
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
        // The digest header wants the digest column too, the settings header
        // the settings as well, the current one the relax columns besides.
        {joined({digest_header(), good}), 2, "17 fields, expected 18"},
        {joined({manifest_header(3), "\n", good}), 2, "17 fields, expected 23"},
        {joined({manifest_header(6), "\n", good}), 2, "17 fields, expected 31"},
        {joined({header(), good}), 2, "17 fields, expected 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_manifest(c.text);
        ASSERT_TRUE(std::holds_alternative<Error>(parsed));
        EXPECT_EQ(std::get<Error>(parsed).line, c.line);
        EXPECT_NE(std::get<Error>(parsed).reason.find(c.reason_part), std::string::npos)
            << std::get<Error>(parsed).reason;
    }
}

// A row's file must stay inside the manifest's folder: a manifest is input
// and its names reach open() in collect and jobs.list in submit.
TEST(Manifest, RefusesFileNamesThatLeaveTheFolder) {
    const struct {
        std::string file;
        const char* reason_part;
    } cases[] = {
        {"../../../etc/passwd", "slash"},
        {"/etc/passwd", "slash"},
        {"sub/x.com", "slash"},
        {"..", "not a file name"},
        {".", "not a file name"},
        {"x\x1b[2J.com", "control byte"},
        {"x\x7f.com", "control byte"},
        {"\"x\ny.com\"", "control byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = joined({old_header(), "a.com,a,1,t,base,,,,,,,0,1,,,written,\n", c.file,
                                         ",a,1,t,adduct,1,N,2,0,H,,1,1,1,,written,\n"});
        const auto parsed = parse_manifest(text);
        ASSERT_TRUE(std::holds_alternative<Error>(parsed));
        EXPECT_EQ(std::get<Error>(parsed).line, 3);
        EXPECT_NE(std::get<Error>(parsed).reason.find(c.reason_part), std::string::npos)
            << std::get<Error>(parsed).reason;
    }
    // Names with blanks, apostrophes and non-ASCII bytes are plain names.
    for (const std::string file : {"my job.com", "CO_C1_BH3's.com", "\xc3\xa9ther.com", "..x.com"}) {
        EXPECT_FALSE(file_name_problem(file)) << file;
    }
}

ManifestRow request(std::string molecule, std::string kind, std::string site, std::string group, std::string file) {
    ManifestRow row;
    row.molecule = std::move(molecule);
    row.kind = std::move(kind);
    row.site = std::move(site);
    row.group = std::move(group);
    row.file = std::move(file);
    row.status = row.file.empty() ? "refused" : "written";
    return row;
}

// A second scan into the folder: rows of other molecules stay in place, a
// request asked again replaces its row where it stood (also when it was
// refused before and is written now), new requests follow.
TEST(ManifestMerge, KeepsOtherRowsAndReplacesRequestsAskedAgain) {
    const std::vector<ManifestRow> earlier = {
        request("a", "base", "", "", "a_base.com"),
        request("a", "adduct", "1", "H", ""),
        request("b", "base", "", "", "b_base.com"),
        request("", "acid", "", "Li", "acid_Li.com"),
    };
    std::vector<ManifestRow> latest = {
        request("a", "adduct", "1", "H", "a_O1_H.com"),
        request("a", "adduct", "1", "Li", "a_O1_Li.com"),
        request("", "acid", "", "Li", "acid_Li.com"),
    };
    latest[2].job_sha256 = "new";
    // The relax columns travel with their row: replaced with it, or kept.
    latest[0].relax_status = "converged";
    latest[0].relax_energy_hartree = "-76.4";
    std::vector<ManifestRow> kept = earlier;
    kept[2].relax_status = "failed";
    const auto merged = merged_rows(kept, latest);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0].file, "a_base.com");
    EXPECT_EQ(merged[1].file, "a_O1_H.com");
    EXPECT_EQ(merged[1].status, "written");
    EXPECT_EQ(merged[1].relax_status, "converged");
    EXPECT_EQ(merged[1].relax_energy_hartree, "-76.4");
    EXPECT_EQ(merged[2].relax_status, "failed");
    EXPECT_EQ(merged[2].file, "b_base.com");
    EXPECT_EQ(merged[3].job_sha256, "new");
    EXPECT_EQ(merged[4].file, "a_O1_Li.com");
}

// FIPS 180-4 examples (one block, two blocks), the empty string, and a
// message whose padding just spills into a second block (56 bytes).
TEST(Sha256, MatchesThePublishedDigests) {
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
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
    row.job_sha256 = "ab01";
    row.program = "xtb";
    const std::string text = manifest_text({row});
    EXPECT_EQ(text, manifest_header() + "\n" +
                        "'-x_base.com,'-x,,'=cmd|' /C calc'!A0 - free molecule,base,,,,,,,-1,,,,written,,ab01,"
                        "B3LYP/6-31G(d),M06-2X/def2-TZVP,smd,4,500MB,,,,xtb,,,,,\n");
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
    EXPECT_EQ(back.job_sha256, "ab01");
    EXPECT_EQ(back.program, "xtb");
    // A full row under an older header is an error.
    EXPECT_TRUE(std::holds_alternative<Error>(parse_manifest(digest_header() + text.substr(text.find('\n') + 1))));
}

}  // namespace manifest_test
}  // namespace adductprep
