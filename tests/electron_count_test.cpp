// Electron counts, the multiplicity that follows, and a molecule's own
// charge carried through the chemistry into the built species.
#include "chem/electron_count.hpp"

#include <gtest/gtest.h>

#include "chem/build.hpp"
#include "chem/reference_jobs.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace electron_count_test {

using testing::degrees_between;
using testing::Built;
using testing::molecule_of;

// Water, O-H 0.96 A, H-O-H 104.5 degrees (sin and cos of 52.25 degrees).
Molecule water() {
    return molecule_of({{"O", {0, 0, 0}}, {"H", {0.7590, 0.5878, 0}}, {"H", {-0.7590, 0.5878, 0}}});
}

TEST(ElectronCount, AtomicNumbersLessTheCharge) {
    Outcome water_cation = free_molecule(water(), 1);
    EXPECT_EQ(electron_count(water_cation), 8 + 1 + 1 - 1);
    EXPECT_EQ(water_cation.multiplicity, 2);  // H2O+ has 9 electrons
    const Outcome hydroxide_like = free_molecule(water(), -2);
    EXPECT_EQ(hydroxide_like.multiplicity, 1);  // 12 electrons
    // Letter case does not matter; an unknown symbol leaves the count unknown.
    Outcome lower = free_molecule(molecule_of({{"o", {0, 0, 0}}, {"h", {0.96, 0, 0}}}), 0);
    EXPECT_EQ(electron_count(lower), 9);
    EXPECT_EQ(multiplicity_of(lower), 2);
    Outcome unknown = free_molecule(molecule_of({{"Xx", {0, 0, 0}}}), 1);
    EXPECT_FALSE(electron_count(unknown));
    EXPECT_EQ(unknown.multiplicity, 1);
}

TEST(ElectronCount, ANeutralRadicalIsADoublet) {
    // A neutral molecule with an odd count is a doublet too: Gaussian
    // refuses a singlet with 9 electrons.
    const Outcome hydroxyl = free_molecule(molecule_of({{"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}}));
    EXPECT_EQ(hydroxyl.charge, 0);
    EXPECT_EQ(hydroxyl.multiplicity, 2);
}

// Water given as a cation (q = +1, a radical with 9 electrons): every
// species built from it counts its charge from q, and its electrons decide
// the multiplicity. Worked by hand: H+ adds a charge and no electron; Li+
// adds a charge and 2 electrons; BH3 adds 8 electrons and no charge; a
// removed proton takes a charge away and no electron.
TEST(MoleculeCharge, CarriesIntoEveryRunMode) {
    struct Case {
        std::int32_t run_mode;
        Group group;
        std::int32_t charge;
        std::int32_t electrons;
    };
    for (const Case& c : {Case{0, Group::H, 2, 9}, Case{0, Group::Li, 2, 11}, Case{0, Group::BH3, 1, 17},
                          Case{1, Group::H, 0, 9}, Case{2, Group::Li, 1, 11}, Case{2, Group::BH3, 0, 17}}) {
        Request request;
        request.run_mode = c.run_mode;
        request.site_atom = 1;
        request.removal_atom = c.run_mode == 0 ? 0 : 1;
        request.group = c.group;
        request.group_name = std::string(name_of(c.group));
        request.bare_sites = true;
        request.molecule_charge = 1;
        const Outcome built = build_geometry(water(), request);
        ASSERT_FALSE(refused(built)) << c.run_mode << " " << request.group_name << ": "
                                     << testing::notes_text({built.refusal->message});
        EXPECT_EQ(built.charge, c.charge) << c.run_mode << " " << request.group_name;
        EXPECT_EQ(electron_count(built), c.electrons) << c.run_mode << " " << request.group_name;
        EXPECT_EQ(built.multiplicity, 2) << c.run_mode << " " << request.group_name;
    }
    // The same requests on the neutral molecule: the charges as always.
    Request neutral;
    neutral.site_atom = 1;
    neutral.group = Group::H;
    neutral.group_name = "H";
    neutral.bare_sites = true;
    const Outcome h3o = build_geometry(water(), neutral);
    ASSERT_FALSE(refused(h3o));
    EXPECT_EQ(h3o.charge, 1);
    EXPECT_EQ(h3o.multiplicity, 1);
}

// The multiplicity of the atoms written, worked by hand in each case.
Outcome written(Molecule m, std::int32_t charge, std::int32_t removed = 0, std::vector<AddedAtom> added = {}) {
    Outcome g;
    g.molecule = std::move(m);
    g.charge = charge;
    g.removed_hydrogen = removed;
    g.added = std::move(added);
    return g;
}

TEST(ElectronCount, OddElectronCountsAreDoublets) {
    const Molecule no = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}});
    EXPECT_EQ(multiplicity_of(written(no, 0)), 2);   // 7 + 8 = 15
    EXPECT_EQ(multiplicity_of(written(no, 1)), 1);   // NO+: 14
    EXPECT_EQ(multiplicity_of(written(no, -1)), 1);  // NO-: 16, written as a singlet
    const Molecule hcl = molecule_of({{"H", {}}, {"CL", {1.275, 0, 0}}});
    EXPECT_EQ(multiplicity_of(written(hcl, 0)), 1);   // 1 + 17 = 18, whatever the letter case
    EXPECT_EQ(multiplicity_of(written(hcl, -1)), 2);  // 19
    // An unknown symbol: the count is unknown, the line stays 1.
    const Molecule odd_with_unknown = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}, {"Xx", {5, 0, 0}}});
    EXPECT_EQ(multiplicity_of(written(odd_with_unknown, 0)), 1);
}

TEST(ElectronCount, TheRemovedHydrogenLeavesAndTheAddedAtomsCount) {
    // Methane less one hydrogen, charge -1: 6 + 3 + 1 = 10 electrons. Were
    // the removed hydrogen counted, 11.
    const Molecule methane = molecule_of(
        {{"C", {}}, {"H", {1.09, 0, 0}}, {"H", {-0.36, 1.03, 0}}, {"H", {-0.36, -0.5, 0.9}}, {"H", {-0.36, -0.5, -0.9}}});
    EXPECT_EQ(multiplicity_of(written(methane, -1, 2)), 1);
    // NO with BH3 on N: 15 + 5 + 3 = 23.
    const Molecule no = molecule_of({{"N", {}}, {"O", {1.151, 0, 0}}});
    EXPECT_EQ(multiplicity_of(written(no, 0, 0, {{"B", {-1.6, 0, 0}}, {"H", {-2, 1, 0}}, {"H", {-2, -0.5, 0.9}},
                                                   {"H", {-2, -0.5, -0.9}}})),
              2);
    // Ammonia with Li+: 10 + 3 - 1 = 12.
    const Molecule ammonia = molecule_of({{"N", {}}, {"H", {1, 0, 0}}, {"H", {0, 1, 0}}, {"H", {0, 0, 1}}});
    EXPECT_EQ(multiplicity_of(written(ammonia, 1, 0, {{"Li", {-1.2, -1.2, -1.2}}})), 1);
}

TEST(ElectronCount, RadicalAndPhosphineFixtures) {
    const testing::BuiltFixture fixtures[] = {
        // NO + H+ on the oxygen: 7 + 8 + 1 - 1 = 15 electrons. The proton
        // goes 0.96 beyond O on the N-O axis (O at -0.5755 on x).
        {"odd_nitric_oxide_h",
         [](const Built& built) {
             testing::expect_charge(built, 1, 2);
             testing::expect_atom(built, 3, "H", {-0.5755 - 0.96, 0.0, 0.0});
         }},
        // NO + BF3 on N: 15 + 32 = 47.
        {"odd_nitric_oxide_bf3", [](const Built& built) { testing::expect_charge(built, 0, 2); }},
        // TEMPO, C9H18NO (54 + 18 + 7 + 8 = 87), with Li+ (3 - 1): 89.
        {"odd_tempo_li",
         [](const Built& built) {
             testing::expect_charge(built, 1, 2);
             ASSERT_EQ(built.atoms.size(), 30u);  // 29 atoms and the lithium
             EXPECT_EQ(built.atoms[29].symbol, "Li");
         }},
        // Dimethylphosphine: H7 is bonded to P2 at 1.42, so P has two heavy
        // neighbours and one hydrogen; the proton goes 1.35 from P, about
        // tetrahedral to all three bonds (not into the P-H bond's place).
        {"phosphine_dimethyl_h",
         [](const Built& built) {
             testing::expect_charge(built, 1, 1);
             ASSERT_EQ(built.atoms.size(), 11u);
             const Vec3 p = built.atoms[1].at;
             const Vec3 added = built.atoms[10].at - p;
             EXPECT_NEAR(length(added), 1.35, 1e-6);
             for (const std::size_t row : {0u, 2u, 6u}) {
                 EXPECT_GT(degrees_between(added, built.atoms[row].at - p), 100.0) << row + 1;
             }
         }},
        // Methylphosphine with BH3: P (1, 2), B 1.93 from P; 18 + 8 = 26 electrons.
        {"phosphine_methyl_bh3",
         [](const Built& built) {
             testing::expect_charge(built, 0, 1);
             ASSERT_EQ(built.atoms.size(), 11u);
             EXPECT_EQ(built.atoms[7].symbol, "B");
             EXPECT_NEAR(length(built.atoms[7].at - built.atoms[1].at), 1.93, 1e-6);
         }},
        // The phosphide: H7, the only hydrogen within the P-H limit, leaves.
        {"phosphine_dimethyl_anion",
         [](const Built& built) {
             testing::expect_charge(built, -1, 1);
             ASSERT_EQ(built.atoms.size(), 9u);
             for (const auto& atom : built.atoms) EXPECT_GT(length(atom.at - Vec3{0.609397, 1.733923, -0.274579}), 0.1);
         }},
    };
    for (const testing::BuiltFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const testing::Built built = testing::check_built_fixture(f.name);
        ASSERT_FALSE(built.atoms.empty());
        f.by_hand(built);
    }
}

}  // namespace electron_count_test
}  // namespace adductprep
