// The electronegativity sum around a point: weights by symbol (case-
// sensitive), hydrogens and weightless elements skipped, the inclusive 10
// Angstrom cut-off, and a heavy atom on the point itself skipped instead of
// adding an infinite term.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chemistry_support.hpp"
#include "chem/electronegativity.hpp"

namespace adductprep {
namespace electronegativity_test {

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

// The atoms gathered around a centre give every point within the reach the
// very sum of the whole molecule, bit for bit: the same terms in the same
// order. Atoms just inside and outside the cut-off of some points, a heavy
// atom on a point, atoms not a number and atoms far away are all met.
TEST(Electronegativity, GatheredAtomsGiveTheWholeSum) {
    const double nan = std::nan("");
    const Molecule molecule = molecule_of({{"O", {0.3, -0.2, 0.1}},
                                           {"H", {0.5, 0.5, 0.5}},
                                           {"N", {10.9, 0.0, 0.0}},   // about 10 from some points
                                           {"F", {-10.4, 0.3, 0.0}},
                                           {"Cl", {0.0, 11.2, 0.0}},  // beyond the cut-off of most points
                                           {"S", {0.9, 0.0, 0.0}},    // on one of the points
                                           {"Br", {0.1, 0.2, 0.3}},
                                           {"O", {40.0, 0.0, 0.0}},   // beyond every point's reach
                                           {"P", {nan, 0.0, 0.0}},    // not a number: the sum is not either
                                           {"O", {-0.7, 0.4, -0.6}}});
    const Vec3 centre{0.0, 0.0, 0.0};
    const double reach = 1.2;
    const WeightedAtoms gathered = weighted_atoms_around(molecule, centre, reach);
    Molecule finite = molecule;
    finite.positions[8] = {0.0, 0.0, 60.0};
    const WeightedAtoms gathered_finite = weighted_atoms_around(finite, centre, reach);
    EXPECT_EQ(gathered_finite.weights.size(), 7u);  // not H, not the far O, not the moved P
    const Vec3 points[] = {{0.9, 0.0, 0.0},  {-0.9, 0.1, 0.0}, {0.0, 1.2, 0.0}, {0.0, 0.0, -1.2},
                           {0.5, -0.5, 0.5}, {0.1, 0.2, 0.3},  {0.0, 0.0, 0.0}, {-1.1, 0.4, 0.2}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>{p.x, p.y, p.z}));
        const double whole = surrounding_electronegativity(finite, p);
        EXPECT_EQ(surrounding_electronegativity(gathered_finite, p), whole);
        EXPECT_GT(whole, 0.0);
        EXPECT_TRUE(std::isnan(surrounding_electronegativity(gathered, p)));
        EXPECT_TRUE(std::isnan(surrounding_electronegativity(molecule, p)));
        EXPECT_EQ(electronegativity_score(gathered_finite, Group::BF3, p), -whole);
        EXPECT_EQ(electronegativity_score(gathered_finite, Group::H, p), whole);
    }
}

}  // namespace electronegativity_test
}  // namespace adductprep
