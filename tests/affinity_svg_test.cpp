// The picture's text: ranking, escaping, and rows without energies left out.
// Well-formedness is checked by an XML parser in tests/cli/collect.sh.
#include <gtest/gtest.h>

#include "workflow/affinity_svg.hpp"

namespace adductprep {
namespace {

Reaction adduct(std::string molecule, std::string site, std::string group, std::optional<double> gas,
                std::optional<double> thf) {
    const std::string status = gas ? "ok" : "not finished";
    Reaction r{std::move(molecule), "", "adduct", std::move(site), "N", std::move(group), {}, {}, {}, {}, {}, {},
               gas, thf, status, "", {}};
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

TEST(AffinitySvg, NamesAreEscaped) {
    const std::string svg = affinity_svg_text({adduct("a<b>&\"c\x01\xff", "1", "Li", 0.1, 0.1)});
    EXPECT_NE(svg.find(">a&lt;b&gt;&amp;&quot;c??"), std::string::npos) << svg;
}

TEST(AffinitySvg, NothingToDrawStillGivesAPicture) {
    const std::string svg = affinity_svg_text({});
    EXPECT_NE(svg.find("No adduct has an affinity yet"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace adductprep
