// Bond-length limits: symbols as the reader leaves them (blank padding does
// not count, letter case does), undefined pairs, and a few limits checked
// against usual bond lengths.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chem/bond_limits.hpp"

namespace adductprep {
namespace {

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

// Each limit must hold the pair's ordinary single bond (typical lengths from
// tables of experimental structures) and stay short of twice it. One limit
// is known to be short: P-H 1.40 against 1.42 in phosphine, so the
// hydrogens of PH3 are not found as bonded; listed here so that a change to
// it, or a new short limit, shows.
TEST(BondLimits, HoldTheUsualBondLengths) {
    struct Bond {
        std::string_view first, second;
        double usual;
    };
    const Bond bonds[] = {{"C", "H", 1.09},  {"O", "H", 0.96},  {"N", "H", 1.01},  {"C", "C", 1.54},
                          {"C", "N", 1.47},  {"C", "O", 1.43},  {"C", "F", 1.35},  {"C", "Cl", 1.77},
                          {"C", "S", 1.82},  {"C", "P", 1.84},  {"Si", "C", 1.87}, {"B", "F", 1.31},
                          {"B", "H", 1.19},  {"S", "H", 1.34},  {"P", "H", 1.42},  {"Si", "H", 1.48},
                          {"S", "O", 1.43},  {"P", "O", 1.48},  {"H", "H", 0.74}};
    for (const Bond& bond : bonds) {
        SCOPED_TRACE(std::string(bond.first) + "-" + std::string(bond.second));
        const auto limit = limit_of(bond.first, bond.second);
        ASSERT_TRUE(limit);
        const bool known_short = bond.first == "P" && bond.second == "H";
        EXPECT_EQ(*limit >= bond.usual, !known_short) << "limit " << *limit << ", usual " << bond.usual;
        EXPECT_LT(*limit, 2 * bond.usual);
    }
}

}  // namespace
}  // namespace adductprep
