// The multiplicity line: 2 for an odd electron count of the atoms written
// (after the charge), 1 otherwise or when a symbol names no element; and the
// phosphines the P-H limit of 1.5 lets the program see. Electron counts are
// worked out by hand in each case.
#include "chem/spin.hpp"

#include <gtest/gtest.h>

#include "chem/build.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace {

using testing::degrees_between;
using testing::Job;
using testing::molecule_of;

Outcome written(Molecule m, std::int32_t charge, std::int32_t removed = 0, std::vector<AddedAtom> added = {}) {
    Outcome g;
    g.molecule = std::move(m);
    g.charge = charge;
    g.removed_hydrogen = removed;
    g.added = std::move(added);
    return g;
}

TEST(Spin, AtomicNumbersIgnoreLetterCaseAndBlanks) {
    EXPECT_EQ(atomic_number("H "), 1);
    EXPECT_EQ(atomic_number("Cl"), 17);
    EXPECT_EQ(atomic_number("CL"), 17);
    EXPECT_EQ(atomic_number("cl"), 17);
    EXPECT_EQ(atomic_number("Br"), 35);
    EXPECT_EQ(atomic_number("co"), 27);  // cobalt, not carbon and oxygen
    EXPECT_EQ(atomic_number("Og"), 118);
    EXPECT_FALSE(atomic_number("Xx"));
    EXPECT_FALSE(atomic_number("C1"));
    EXPECT_FALSE(atomic_number("  "));
}

TEST(Spin, OddElectronCountsAreDoublets) {
    const Molecule no = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}});
    EXPECT_EQ(spin_multiplicity(written(no, 0)), 2);   // 7 + 8 = 15
    EXPECT_EQ(spin_multiplicity(written(no, 1)), 1);   // NO+: 14
    EXPECT_EQ(spin_multiplicity(written(no, -1)), 1);  // NO-: 16, written as a singlet
    const Molecule hcl = molecule_of({{"H", {}}, {"CL", {1.275, 0, 0}}});
    EXPECT_EQ(spin_multiplicity(written(hcl, 0)), 1);   // 1 + 17 = 18, whatever the letter case
    EXPECT_EQ(spin_multiplicity(written(hcl, -1)), 2);  // 19
    // An unknown symbol: the count is unknown, the line stays 1.
    const Molecule odd_with_unknown = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}, {"Xx", {5, 0, 0}}});
    EXPECT_EQ(spin_multiplicity(written(odd_with_unknown, 0)), 1);
}

TEST(Spin, TheRemovedHydrogenLeavesAndTheAddedAtomsCount) {
    // Methane less one hydrogen, charge -1: 6 + 3 + 1 = 10 electrons. Were
    // the removed hydrogen counted, 11.
    const Molecule methane = molecule_of(
        {{"C", {}}, {"H", {1.09, 0, 0}}, {"H", {-0.36, 1.03, 0}}, {"H", {-0.36, -0.5, 0.9}}, {"H", {-0.36, -0.5, -0.9}}});
    EXPECT_EQ(spin_multiplicity(written(methane, -1, 2)), 1);
    // NO with BH3 on N: 15 + 5 + 3 = 23.
    const Molecule no = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}});
    EXPECT_EQ(spin_multiplicity(written(no, 0, 0, {{"B", {-1.6, 0, 0}}, {"H", {-2, 1, 0}}, {"H", {-2, -0.5, 0.9}},
                                                   {"H", {-2, -0.5, -0.9}}})),
              2);
    // Ammonia with Li+: 10 + 3 - 1 = 12.
    const Molecule ammonia = molecule_of({{"N", {}}, {"H", {1, 0, 0}}, {"H", {0, 1, 0}}, {"H", {0, 0, 1}}});
    EXPECT_EQ(spin_multiplicity(written(ammonia, 1, 0, {{"Li", {-1.2, -1.2, -1.2}}})), 1);
}

TEST(Spin, Fixtures) {
    const testing::Fixture fixtures[] = {
        // NO + H+ on the oxygen: 7 + 8 + 1 - 1 = 15 electrons. The proton
        // goes 0.96 beyond O on the N-O axis (O at -0.5755 on x).
        {"odd_nitric_oxide_h",
         [](const Job& job) {
             EXPECT_EQ(job.charge, "1 2");
             testing::expect_atom(job, 3, "H", {-0.5755 - 0.96, 0.0, 0.0});
         }},
        // NO + BF3 on N: 15 + 32 = 47.
        {"odd_nitric_oxide_bf3", [](const Job& job) { EXPECT_EQ(job.charge, "0 2"); }},
        // TEMPO, C9H18NO (54 + 18 + 7 + 8 = 87), with Li+ (3 - 1): 89.
        {"odd_tempo_li",
         [](const Job& job) {
             EXPECT_EQ(job.charge, "1 2");
             ASSERT_EQ(job.atoms.size(), 30u);  // 29 atoms and the lithium
             EXPECT_EQ(job.atoms[29].symbol, "Li");
         }},
        // Dimethylphosphine: H7 is bonded to P2 at 1.42, so P has two heavy
        // neighbours and one hydrogen; the proton goes 1.35 from P, about
        // tetrahedral to all three bonds (not into the P-H bond's place).
        {"phosphine_dimethyl_h",
         [](const Job& job) {
             EXPECT_EQ(job.charge, "1 1");
             ASSERT_EQ(job.atoms.size(), 11u);
             const Vec3 p = job.atoms[1].at;
             const Vec3 added = job.atoms[10].at - p;
             EXPECT_NEAR(length(added), 1.35, 1e-6);
             for (const std::size_t row : {0u, 2u, 6u}) {
                 EXPECT_GT(degrees_between(added, job.atoms[row].at - p), 100.0) << row + 1;
             }
         }},
        // Methylphosphine with BH3: P (1, 2), B 1.93 from P; 18 + 8 = 26 electrons.
        {"phosphine_methyl_bh3",
         [](const Job& job) {
             EXPECT_EQ(job.charge, "0 1");
             ASSERT_EQ(job.atoms.size(), 11u);
             EXPECT_EQ(job.atoms[7].symbol, "B");
             EXPECT_NEAR(length(job.atoms[7].at - job.atoms[1].at), 1.93, 1e-6);
         }},
        // The phosphide: H7, the only hydrogen within the P-H limit, leaves.
        {"phosphine_dimethyl_anion",
         [](const Job& job) {
             EXPECT_EQ(job.charge, "-1 1");
             ASSERT_EQ(job.atoms.size(), 9u);
             for (const auto& atom : job.atoms) EXPECT_GT(length(atom.at - Vec3{0.609397, 1.733923, -0.274579}), 0.1);
         }},
    };
    for (const testing::Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Job job = testing::check_fixture(f.name);
        ASSERT_FALSE(job.atoms.empty());
        f.by_hand(job);
    }
}

}  // namespace
}  // namespace adductprep
