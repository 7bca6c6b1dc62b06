// Bond-length limits: symbols as the reader leaves them (blank padding does
// not count, letter case does), undefined pairs, and a few limits checked
// against usual bond lengths.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chem/bond_limits.hpp"

namespace adductprep {
namespace bond_limits_test {

std::optional<double> limit_of(std::string_view first, std::string_view second) {
    return bond_limit(element_of(first), element_of(second));
}

TEST(BondLimits, PaddingDoesNotCountLetterCaseDoes) {
    EXPECT_EQ(limit_of("H", "H "), limit_of("H ", "H"));
    EXPECT_EQ(limit_of("C ", "Cl"), limit_of("Cl", "C"));
    const std::string_view undefined[][2] = {{"C ", "Br"}, {"Li", "H"}, {"cl", "C "}, {"CL", "C "},
                                             {"C ", "h "}, {"O ", "H1"}, {"si", "Si"}, {"  ", "C "}};
    for (const auto& pair : undefined) {
        SCOPED_TRACE(std::string(pair[0]) + "|" + std::string(pair[1]));
        EXPECT_FALSE(limit_of(pair[0], pair[1]));
    }
}

// P-H takes the O-H and S-H limit, 1.5, whichever symbol comes first: the
// hydrogens of PH3 (1.42), MePH2 and Me2PH are bonded.
TEST(BondLimits, PhosphorusHydrogenIsOnePointFiveBothWays) {
    EXPECT_EQ(limit_of("P ", "H "), 1.5);
    EXPECT_EQ(limit_of("H ", "P "), 1.5);
    EXPECT_EQ(limit_of("P ", "H "), limit_of("O ", "H "));
    EXPECT_EQ(limit_of("P ", "H "), limit_of("S ", "H "));
}

// Each limit must hold the pair's ordinary single bond (typical lengths from
// tables of experimental structures) and stay short of twice it. P-H is
// checked against the longest real P-H bond, 1.44 (1.42 in PH3 itself).
TEST(BondLimits, HoldTheUsualBondLengths) {
    struct Bond {
        std::string_view first, second;
        double usual;
    };
    const Bond bonds[] = {{"C", "H", 1.09},  {"O", "H", 0.96},  {"N", "H", 1.01},  {"C", "C", 1.54},
                          {"C", "N", 1.47},  {"C", "O", 1.43},  {"C", "F", 1.35},  {"C", "Cl", 1.77},
                          {"C", "S", 1.82},  {"C", "P", 1.84},  {"Si", "C", 1.87}, {"B", "F", 1.31},
                          {"B", "H", 1.19},  {"S", "H", 1.34},  {"P", "H", 1.44},  {"Si", "H", 1.48},
                          {"S", "O", 1.43},  {"P", "O", 1.48},  {"H", "H", 0.74}};
    for (const Bond& bond : bonds) {
        SCOPED_TRACE(std::string(bond.first) + "-" + std::string(bond.second));
        const auto limit = limit_of(bond.first, bond.second);
        ASSERT_TRUE(limit);
        EXPECT_GE(*limit, bond.usual);
        EXPECT_LT(*limit, 2 * bond.usual);
    }
}

}  // namespace bond_limits_test
}  // namespace adductprep
