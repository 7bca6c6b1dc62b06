#include "workflow/report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "workflow/report_assets.hpp"

namespace adductprep {
namespace report_test {

constexpr std::string_view header =
    "file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
    "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message\n";

CsvTable table(std::string_view text) {
    auto parsed = parse_csv_table(text);
    EXPECT_TRUE(std::holds_alternative<CsvTable>(parsed));
    return std::holds_alternative<CsvTable>(parsed) ? std::get<CsvTable>(parsed) : CsvTable{};
}

// n atoms in a row along x, all carbon: only the count matters to the marks.
JobGeometry chain(std::size_t n) {
    JobGeometry g;
    for (std::size_t i = 0; i < n; ++i) {
        g.symbols.push_back("C");
        g.positions.push_back({static_cast<double>(i), 0, 0});
    }
    return g;
}

// Acetic acid (8 atoms, H5 on O4) as the worked example of the README scans it.
const std::string acetic_manifest = std::string(header) +
    "a_base.com,a,1,acetic acid,base,,,,,,,0,1,,,written,\n"
    "a_O3_BF3.com,a,1,BF3 on O3,adduct,3,O,1,0,BF3,,0,1,3,2.450 F12-O3,written,\n"
    "a_O4_anion.com,a,1,anion,anion,4,O,1,1,,5,-1,1,4,,written,\n"
    "a_O4_Li_replace.com,a,1,Li replaces H,replacement,4,O,1,1,Li,5,0,1,4,2.746 Li8-C2,written,\n"
    "a_C1_H.com,a,1,H on C1,adduct,1,C,1,3,H,,1,1,1,,refused,error: no lengths\n"
    ",,,H+,acid,,,,,H,,1,1,,,refused,H+ has no electrons\n"
    "acid_Li.com,,,Li+,acid,,,,,Li,,1,1,,,written,\n"
    "b_N1_H.com,b,2,H on N1,adduct,1,N,2,0,H,,1,1,1,9.000 H99-C2,written,\n"
    "c_N4_anion.com,c,3,anion,anion,4,N,1,1,,2,-1,1,4,,written,\n";

std::vector<std::optional<JobGeometry>> acetic_geometries() {
    // base 8 atoms; BF3 adduct 8 + 4; anion 7; Li replacement 7 + 1; the
    // refused rows none; Li+ 1; b's adduct 3 atoms and no base row.
    // c's anion: 5 atoms less H2.
    return {chain(8), chain(12), chain(7), chain(8), std::nullopt, std::nullopt, chain(1), chain(3), chain(4)};
}

TEST(Report, MarksTheSiteTheAddedAtomsTheContactAndTheFreeMolecule) {
    const CsvTable manifest = table(acetic_manifest);
    ASSERT_FALSE(missing_manifest_column(manifest));
    const auto views = row_views(manifest, acetic_geometries());
    ASSERT_EQ(views.size(), 9u);
    // The base row: no site, no free molecule of its own.
    EXPECT_EQ(views[0].site, -1);
    EXPECT_EQ(views[0].free, -1);
    // BF3 on O3: site 3 (place 2); B and three F are atoms 9-12 (from place 8);
    // the contact F12-O3 is places 11 and 2; the free molecule is row 0.
    EXPECT_EQ(views[1].site, 2);
    EXPECT_EQ(views[1].added_from, 8);
    EXPECT_EQ(views[1].contact_placed, 11);
    EXPECT_EQ(views[1].contact_other, 2);
    EXPECT_EQ(views[1].free, 0);
    EXPECT_EQ(views[1].free_site, 2);
    EXPECT_EQ(views[1].free_removed, -1);
    // The anion lost H5, after O4: O4 keeps its place.
    EXPECT_EQ(views[2].site, 3);
    EXPECT_EQ(views[2].added_from, -1);
    EXPECT_EQ(views[2].free_site, 3);
    EXPECT_EQ(views[2].free_removed, 4);
    // Li in place of H5: Li is the last atom, the contact Li8-C2.
    EXPECT_EQ(views[3].site, 3);
    EXPECT_EQ(views[3].added_from, 7);
    EXPECT_EQ(views[3].contact_placed, 7);
    EXPECT_EQ(views[3].contact_other, 1);
    EXPECT_EQ(views[3].free_removed, 4);
    // A refused adduct: no geometry of its own, but the free molecule with its site.
    EXPECT_EQ(views[4].site, -1);
    EXPECT_EQ(views[4].free, 0);
    EXPECT_EQ(views[4].free_site, 0);
    // An acid: nothing to mark.
    EXPECT_EQ(views[6].site, -1);
    EXPECT_EQ(views[6].added_from, -1);
    EXPECT_EQ(views[6].free, -1);
    // A contact naming atoms the file does not have is not drawn; no base row, no free molecule.
    EXPECT_EQ(views[7].contact_placed, -1);
    EXPECT_EQ(views[7].contact_other, -1);
    EXPECT_EQ(views[7].free, -1);
    EXPECT_EQ(views[7].added_from, 2);
    // H2 left out of the job file comes before N4: N4 is written third.
    EXPECT_EQ(views[8].site, 2);
}

TEST(Report, MatchesCollectedRowsByFileOrByMoleculeKindSiteAndGroup) {
    const CsvTable manifest = table(acetic_manifest);
    std::size_t unmatched = 99;
    const auto by_key = match_rows(manifest, table("molecule,kind,site,group,gas_kj_mol\n"
                                                   "a,replacement,4,Li,-12.5\n"
                                                   "a,adduct,3,BF3,40.1\n"
                                                   "z,adduct,1,H,1.0\n"),
                                   unmatched);
    ASSERT_TRUE(by_key);
    EXPECT_EQ(*by_key, (std::vector<int>{-1, 1, -1, 0, -1, -1, -1, -1, -1}));
    EXPECT_EQ(unmatched, 1u);
    const auto by_file = match_rows(manifest, table("file,status\nacid_Li.com,ok\na_base.com,ok\n"), unmatched);
    ASSERT_TRUE(by_file);
    EXPECT_EQ(*by_file, (std::vector<int>{1, -1, -1, -1, -1, -1, 0, -1, -1}));
    EXPECT_EQ(unmatched, 0u);
    EXPECT_FALSE(match_rows(manifest, table("molecule,kind,gas_kj_mol\na,adduct,1\n"), unmatched));
}

TEST(Report, NamesTheFirstMissingManifestColumn) {
    EXPECT_EQ(missing_manifest_column(table("file,molecule,kind,site,group,closest_contact,status,message\n")),
              "removed_hydrogen");
}

// Names come from users' files: none of them may end the data's script
// element, open a comment there, or reach the page as markup.
TEST(Report, KeepsHostileNamesInsideTheData) {
    const std::string hostile = "</script><script>alert(\"x\")</script><!--";
    ReportInput input;
    input.folder = "folder </SCRIPT> 'quoted'";
    input.manifest = table(std::string(header) + "x.com,m,1,t,base,,,,,,,0,1,,,written,\n");
    input.manifest.rows[0][1] = "m\"</script>'";
    input.manifest.rows[0][3] = hostile;
    JobGeometry g = chain(2);
    g.symbols[1] = "X</script>";
    input.geometries = {g};
    input.notes = {""};
    input.affinities = table("file,gas_kj_mol,message\nx.com,84.66,</script>\n");
    const std::string page = report_html(input, "adductprep test");

    const auto count = [&](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
        return n;
    };
    // Three script elements (the data, the viewer, the page's own code) and nothing else closes one.
    EXPECT_EQ(count("</script"), 3u);
    EXPECT_EQ(count("</SCRIPT"), 0u);
    EXPECT_EQ(count("<!--"), 0u);
    const std::string open = "<script type=\"application/json\" id=\"report-data\">";
    const std::size_t start = page.find(open);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find("</script>", start);
    const std::string data = page.substr(start + open.size(), end - start - open.size());
    EXPECT_EQ(data.find('<'), std::string::npos);
    EXPECT_EQ(data.find('>'), std::string::npos);
    EXPECT_NE(data.find("\\u003c/script\\u003e\\u003cscript\\u003ealert(\\\"x\\\")"), std::string::npos);
    EXPECT_NE(data.find("\"84.66\""), std::string::npos);
    // The viewer goes in whole, after the data.
    EXPECT_NE(page.find(viewer_script(), end), std::string::npos);
    EXPECT_GT(viewer_script().size(), 100000u);
}

// Coordinates go into the page in thousandths of an Angstrom, each element once.
TEST(Report, StoresGeometriesCompactly) {
    ReportInput input;
    input.folder = ".";
    input.manifest = table(std::string(header) + "a.com,a,1,t,base,,,,,,,0,1,,,written,\n"
                                                 "b.com,b,1,t,base,,,,,,,0,1,,,written,\n");
    JobGeometry a;
    a.symbols = {"O", "H", "H"};
    a.positions = {{0, 0, 0.1174}, {0, 0.7572, -0.4696}, {0, -0.7572, -0.4696}};
    JobGeometry b;
    b.symbols = {"H", "Li"};
    b.positions = {{-0.0004, 0.0006, 1.5956}, {0, 0, 0}};
    input.geometries = {a, b};
    input.notes = {"", ""};
    const std::string page = report_html(input, "adductprep test");
    EXPECT_NE(page.find("\"elements\":[\"O\",\"H\",\"Li\"]"), std::string::npos);
    // 0.1174 -> 117, 0.7572 -> 757, -0.4696 -> -470; -0.0004 -> 0 (no "-0"), 0.0006 -> 1.
    EXPECT_NE(page.find("\"atoms\":[[[0,1,1],[0,0,117,0,757,-470,0,-757,-470]],[[1,2],[0,1,1596,0,0,0]]]"),
              std::string::npos);
}

}  // namespace report_test
}  // namespace adductprep
