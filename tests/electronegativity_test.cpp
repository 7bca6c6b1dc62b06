// The electronegativity sum around a point: weights by symbol (case-
// sensitive), hydrogens and weightless elements skipped, the inclusive 10
// Angstrom cut-off, and a heavy atom on the point itself skipped instead of
// adding an infinite term.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chemistry_support.hpp"
#include "chem/electronegativity.hpp"

namespace adductprep {
namespace {

using testing::molecule_of;

TEST(Electronegativity, EmptyMoleculeGivesZero) {
    EXPECT_EQ(surrounding_electronegativity(Molecule{}, {1.0, 2.0, 3.0}), 0.0);
}

// One atom 1 Angstrom from the point contributes exactly its weight.
TEST(Electronegativity, WeightOfEverySymbol) {
    struct Case {
        const char* symbol;
        double weight;
    };
    const Case cases[] = {
        {"F", 3.98}, {"O", 3.44}, {"Cl", 3.16}, {"N", 3.04}, {"Br", 2.96}, {"S", 2.58}, {"P", 2.19},
        {"C", 0.0},  {"B", 0.0},  {"Si", 0.0},  {"Li", 0.0}, {"H", 0.0},   {"cl", 0.0}, {"CL", 0.0},
        {"BR", 0.0}, {"f", 0.0},  {"o", 0.0},   {"I", 0.0},  {"Na", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(surrounding_electronegativity(molecule_of({{c.symbol, {0.0, 1.0, 0.0}}}), {0.0, 0.0, 0.0}), c.weight);
        EXPECT_EQ(surrounding_electronegativity(molecule_of({{c.symbol, {-1.0, 0.0, 0.0}}}), {0.0, 0.0, 0.0}), c.weight);
    }
}

TEST(Electronegativity, InverseSquareOfTheDistance) {
    const Molecule oxygen = molecule_of({{"O", {0.0, 0.0, 2.0}}});
    EXPECT_EQ(surrounding_electronegativity(oxygen, {0.0, 0.0, 0.0}), 3.44 / 4.0);
    EXPECT_DOUBLE_EQ(surrounding_electronegativity(oxygen, {0.0, 0.0, 0.0}), 0.86);
    // Distance 5 from a 3-4-5 triangle.
    EXPECT_EQ(surrounding_electronegativity(oxygen, {3.0, 4.0, 2.0}), 3.44 / 25.0);

    const Molecule both = molecule_of({{"F", {1.0, 0.0, 0.0}}, {"Cl", {0.0, 0.0, -1.0}}});
    EXPECT_EQ(surrounding_electronegativity(both, {0.0, 0.0, 0.0}), 3.98 + 3.16);
}

// At exactly 10 Angstrom an atom counts; a little beyond it does not.
TEST(Electronegativity, CutOffIsInclusive) {
    const Vec3 point = {0.0, 0.0, 0.0};
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", {10.0, 0.0, 0.0}}}), point), 3.44 / 100.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", {0.0, 6.0, 8.0}}}), point), 3.44 / 100.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", {std::nextafter(10.0, 11.0), 0.0, 0.0}}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", {10.5, 0.0, 0.0}}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", {10.5, 0.0, 0.0}}, {"N", {0.0, 0.0, 1.0}}}), point), 3.04);
}

TEST(Electronegativity, HydrogensNeverCount) {
    const Vec3 point = {0.5, 0.5, 0.5};
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"H", point}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"H", {0.5, 0.5, 1.5}}, {"H", {0.5, 1.5, 0.5}}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"H", {0.5, 0.5, 1.5}}, {"O", {0.5, 0.5, 2.5}}}), point), 3.44 / 4.0);
    // Only carbon and hydrogen: nothing anywhere.
    const Molecule methane = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                          {"H", {0.63, 0.63, 0.63}},
                                          {"H", {-0.63, -0.63, 0.63}},
                                          {"H", {-0.63, 0.63, -0.63}},
                                          {"H", {0.63, -0.63, -0.63}}});
    for (const Vec3 p : {Vec3{0.0, 0.0, 0.0}, Vec3{1.0, 0.0, 0.0}, Vec3{0.63, 0.63, 0.63}, Vec3{9.0, -3.0, 2.0}}) {
        EXPECT_EQ(surrounding_electronegativity(methane, p), 0.0);
    }
}

// A heavy atom exactly on the point would divide by zero: it is left out and
// the sum of the others stays finite.
TEST(Electronegativity, HeavyAtomOnThePointIsSkipped) {
    const Vec3 point = {1.0, 1.0, 1.0};
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", point}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"C", point}}), point), 0.0);
    EXPECT_EQ(surrounding_electronegativity(molecule_of({{"O", point}, {"O", {1.0, 1.0, 3.0}}}), point), 3.44 / 4.0);
}

}  // namespace
}  // namespace adductprep
