// The picture's text: ranking, escaping, and rows without energies left out.
// Well-formedness is checked by an XML parser in tests/cli/collect.sh.
#include <gtest/gtest.h>

#include "workflow/affinity_svg.hpp"

namespace adductprep {
namespace affinity_svg_test {

Reaction adduct(std::string molecule, std::string site, std::string group, std::optional<double> gas,
                std::optional<double> thf) {
    Reaction r;
    r.molecule = std::move(molecule);
    r.kind = std::string("adduct");
    r.site = std::move(site);
    r.site_element = std::string(1, 'N');  // a literal here trips a false -Wrestrict of GCC 12
    r.group = std::move(group);
    r.energy_gas = gas;
    r.energy_thf = thf;
    r.status = gas ? "ok" : "not finished";
    return r;
}

TEST(AffinitySvg, SitesRankedByGasAffinityWithinEachGroup) {
    const std::vector<Reaction> rows = {
        adduct("weak", "1", "BF3", 0.01, 0.02), adduct("strong", "2", "BF3", 0.05, 0.01),
        adduct("proton", "3", "H", 0.3, 0.2),   adduct("unfinished", "4", "BF3", std::nullopt, std::nullopt),
    };
    const std::string svg = affinity_svg_text(rows);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // H+ comes before BF3; within BF3 the stronger site first.
    const std::size_t h = svg.find("H+ affinity"), bf3 = svg.find("BF3 affinity");
    const std::size_t strong = svg.find(">strong N2<"), weak = svg.find(">weak N1<");
    ASSERT_NE(h, std::string::npos);
    ASSERT_NE(bf3, std::string::npos);
    ASSERT_NE(strong, std::string::npos);
    ASSERT_NE(weak, std::string::npos);
    EXPECT_LT(h, bf3);
    EXPECT_LT(bf3, strong);
    EXPECT_LT(strong, weak);
    EXPECT_EQ(svg.find("unfinished"), std::string::npos);
    EXPECT_NE(svg.find("1 adduct row(s) without an affinity"), std::string::npos);
    // 0.05 hartree = 131.274980 kJ/mol, printed beside its bar.
    EXPECT_NE(svg.find(">131.3<"), std::string::npos);
    EXPECT_NE(svg.find("gas phase"), std::string::npos);
    EXPECT_NE(svg.find("THF"), std::string::npos);
    EXPECT_NE(svg.find("kJ/mol"), std::string::npos);
}

// The best site is bold with a star; --units kcal divides by 4.184:
// 0.05 hartree = 131.274980 kJ/mol = 31.375473 kcal/mol.
TEST(AffinitySvg, BestSitesAndKilocalories) {
    std::vector<Reaction> rows = {adduct("m", "1", "BF3", 0.05, 0.04), adduct("m", "2", "BF3", 0.01, 0.02)};
    rows[0].best = true;
    const std::string kj = affinity_svg_text(rows);
    EXPECT_NE(kj.find("font-weight=\"bold\" class=\"best\">m N1 \u2605<"), std::string::npos) << kj;
    EXPECT_NE(kj.find("font-size=\"12\">m N2<"), std::string::npos);
    EXPECT_EQ(kj.find("m N2 \u2605"), std::string::npos);
    EXPECT_NE(kj.find(">131.3<"), std::string::npos);
    const std::string kcal = affinity_svg_text(rows, SvgUnits::kcal_mol);
    EXPECT_NE(kcal.find(">31.4<"), std::string::npos);
    EXPECT_EQ(kcal.find(">131.3<"), std::string::npos);
    EXPECT_NE(kcal.find("BF3 affinity / kcal/mol"), std::string::npos);
    EXPECT_EQ(kcal.find("kJ/mol"), std::string::npos);
}

TEST(AffinitySvg, NamesAreEscaped) {
    const std::string svg = affinity_svg_text({adduct("a<b>&\"c\x01\xff", "1", "Li", 0.1, 0.1)});
    // The control byte as '?', the stray FF byte as U+FFFD: the file stays well-formed.
    EXPECT_NE(svg.find(">a&lt;b&gt;&amp;&quot;c?\xEF\xBF\xBD"), std::string::npos) << svg;
}

// A file name in another encoding, or bytes a UTF-8 decoder must refuse:
// each ill-formed part becomes U+FFFD (checked against CPython's decoder,
// bytes.decode("utf-8", "replace"), which follows the same rule).
TEST(AffinitySvg, IllFormedUtf8InNamesBecomesReplacementCharacters) {
    const std::string svg =
        affinity_svg_text({adduct("x\xF5\xC0\xAF\xED\xA0\x80\xEF\xBF\xBE\xE2\x82", "1", "Li", 0.1, 0.1)});
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_NE(svg.find(">x" + r + r + r + r + r + r + r + r + " "), std::string::npos) << svg;
    for (const char* never : {"\xF5", "\xC0", "\xED\xA0", "\xEF\xBF\xBE"}) EXPECT_EQ(svg.find(never), std::string::npos);
}

TEST(AffinitySvg, NothingToDrawStillGivesAPicture) {
    const std::string svg = affinity_svg_text({});
    EXPECT_NE(svg.find("No adduct has an affinity yet"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// Without the program's numbers the picture draws xtb's scale: its
// enthalpies (0.05 hartree = 131.3 kJ/mol), one bar a site; a row that
// relaxed into another's minimum is not drawn twice.
TEST(AffinitySvg, WithoutTheProgramsNumbersTheXtbScale) {
    std::vector<Reaction> rows = {adduct("dme", "2", "Li", std::nullopt, std::nullopt),
                                  adduct("dme", "5", "Li", std::nullopt, std::nullopt)};
    rows[0].enthalpy_xtb = 0.05;
    rows[0].energy_xtb = 0.06;
    rows[0].best = true;
    rows[1].enthalpy_xtb = 0.05;
    rows[1].same_as = "dme_O2_Li.com";
    const std::string svg = affinity_svg_text(rows);
    EXPECT_EQ(svg.find("No adduct has an affinity yet"), std::string::npos) << svg;
    EXPECT_NE(svg.find("xtb enthalpies"), std::string::npos);
    EXPECT_NE(svg.find(">131.3<"), std::string::npos);
    EXPECT_EQ(svg.find(">157.5<"), std::string::npos) << "the enthalpy, not the energy";
    EXPECT_NE(svg.find("dme N2 \u2605"), std::string::npos);
    EXPECT_EQ(svg.find("dme N5"), std::string::npos);
    EXPECT_EQ(svg.find("THF ("), std::string::npos) << "no THF bars on the xtb scale";
    // With the program's numbers present, those are drawn.
    rows[0].energy_gas = 0.01;
    rows[0].energy_thf = 0.02;
    EXPECT_EQ(affinity_svg_text(rows).find("xtb enthalpies"), std::string::npos);
}

}  // namespace affinity_svg_test
}  // namespace adductprep
