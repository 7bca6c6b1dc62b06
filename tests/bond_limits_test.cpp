// Bond-length limits: the 55 element pairs, symmetry, the symbol comparison
// (blank padding counts, letter case does), and the record of an undefined
// pair, written on every lookup while the run goes on.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "text/sink.hpp"
#include "chem/bond_limits.hpp"

namespace adductprep {
namespace {

constexpr std::array<std::string_view, 10> symbols = {"H ", "B ", "C ", "N ", "O ", "F ", "Si", "P ", "S ", "Cl"};

// Largest bonded distance, Angstrom, rows and columns in the order above.
constexpr double limit_table[10][10] = {
    {0.9, 1.2, 1.2, 1.3, 1.5, 1.4, 1.6, 1.4, 1.5, 1.6},
    {1.2, 1.8, 1.72, 1.8, 1.7, 1.5, 2.1, 2.04, 1.6, 1.7},
    {1.2, 1.72, 1.66, 1.56, 1.52, 1.44, 2.1, 1.95, 1.94, 1.85},
    {1.3, 1.8, 1.56, 1.7, 1.45, 1.4, 2.04, 1.8, 1.8, 1.9},
    {1.5, 1.7, 1.52, 1.45, 1.8, 1.4, 2.2, 1.8, 1.9, 2.0},
    {1.4, 1.5, 1.44, 1.4, 1.4, 1.9, 2.2, 1.9, 2.0, 2.1},
    {1.6, 2.1, 2.1, 2.04, 2.2, 2.2, 2.3, 2.3, 2.25, 2.4},
    {1.4, 2.04, 1.95, 1.8, 1.8, 1.9, 2.3, 2.3, 2.1, 2.3},
    {1.5, 1.6, 1.94, 1.8, 1.9, 2.0, 2.25, 2.1, 2.1, 2.2},
    {1.6, 1.7, 1.85, 1.9, 2.0, 2.1, 2.4, 2.3, 2.2, 2.3},
};

const std::string undefined = " this type of bond is not defined";

TEST(BondLimits, EveryPairInBothOrders) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        for (std::size_t j = 0; j < symbols.size(); ++j) {
            SCOPED_TRACE(std::string(symbols[i]) + "-" + std::string(symbols[j]));
            Sink out;
            EXPECT_EQ(upperlimit(out, symbols[i], symbols[j]), limit_table[i][j]);
            EXPECT_EQ(upperlimit(out, symbols[j], symbols[i]), limit_table[i][j]);
            EXPECT_EQ(out.text, "");
        }
    }
}

TEST(BondLimits, ListedPairsAndPadding) {
    struct Case {
        std::string_view first, second;
        double limit;
    };
    const Case cases[] = {
        {"H ", "H", 0.9},   {"H", "H ", 0.9},   {"C ", "Cl", 1.85}, {"Cl", "C ", 1.85}, {"O ", "H", 1.5},
        {"H ", "O ", 1.5},  {"Si", "Cl", 2.4},  {"B ", "P ", 2.04}, {"S ", "Si", 2.25}, {"N ", "N", 1.7},
        {"N", "N ", 1.7},   {"C", "O", 1.52},   {"P ", "H", 1.4},   {"F ", "F ", 1.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + std::string(c.second));
        Sink out;
        EXPECT_EQ(upperlimit(out, c.first, c.second), c.limit);
        EXPECT_EQ(out.text, "");
    }
}

// The record holds the first symbol as given (two characters from the
// molecule) and the second with the length the caller passed: the literal
// "H" of the hydrogen search stays one character.
TEST(BondLimits, UndefinedPairsGiveZeroAndTheirRecord) {
    struct Case {
        std::string_view first, second;
        std::string record;
    };
    const Case cases[] = {
        {"C ", "Br", undefined + "C Br\n"},
        {"Br", "C ", undefined + "BrC \n"},
        {"Li", "H", undefined + "LiH\n"},
        {"Li", "H ", undefined + "LiH \n"},
        {"H ", "Li", undefined + "H Li\n"},
        {"cl", "C ", undefined + "clC \n"},
        {"C ", "cl", undefined + "C cl\n"},
        {"CL", "C ", undefined + "CLC \n"},
        {"C ", "h ", undefined + "C h \n"},
        {"O ", "H1", undefined + "O H1\n"},
        {"si", "Si", undefined + "siSi\n"},
        {"Br", "Br", undefined + "BrBr\n"},
        {"  ", "C ", undefined + "  C \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + std::string(c.second));
        Sink out;
        EXPECT_EQ(upperlimit(out, c.first, c.second), 0.0);
        EXPECT_EQ(out.text, c.record);
        // Every lookup writes the record again.
        EXPECT_EQ(upperlimit(out, c.first, c.second), 0.0);
        EXPECT_EQ(out.text, c.record + c.record);
    }
}

}  // namespace
}  // namespace adductprep
