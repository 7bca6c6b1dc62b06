// Electron counts, the multiplicity that follows, and a molecule's own
// charge carried through the chemistry into the built species.
#include "chem/electron_count.hpp"

#include <gtest/gtest.h>

#include "chem/build.hpp"
#include "chem/reference_jobs.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace {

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

TEST(ElectronCount, ANeutralMoleculeKeepsTheSinglet) {
    // The single-deck run has always written a singlet for a neutral molecule.
    const Outcome hydroxyl = free_molecule(molecule_of({{"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}}));
    EXPECT_EQ(hydroxyl.charge, 0);
    EXPECT_EQ(hydroxyl.multiplicity, 1);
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

}  // namespace
}  // namespace adductprep
