// Removing one hydrogen: the candidates of the removal atom, the replacement
// of the best-ranked one by the added group on its bond axis, the lowest-
// numbered one when the group goes elsewhere, and the runs that find no
// hydrogen or no bond length. End to end through the fixture decks
// tests/fixtures/chemistry/m*, and the two steps on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemistry_support.hpp"
#include "io/status.hpp"
#include "chem/removal.hpp"

namespace adductprep {
namespace removal_test {

using testing::expect_atom;
using testing::expect_boron_group;
using testing::Built;
using testing::molecule_of;

const std::string skip_removing = " can not find hydrogenatoms to be removed, skip removing\n";

using testing::BuiltFixture;

// The methyl hydrogens 3, 4, 5 of an ethane skeleton lie 3.98, 2.41 and 4.07
// from an oxygen; the carbons weigh nothing. Removal only: charge -1, the
// other atoms unchanged, nothing added. C2H2O and the extra electron hold
// 6 + 6 + 1 + 1 + 8 + 1 = 23 electrons: a doublet.
void expect_methyl_without(const Built& built, Vec3 first_left, Vec3 second_left) {
    testing::expect_charge(built, -1, 2);
    ASSERT_EQ(built.atoms.size(), 5u);
    expect_atom(built, 1, "C", {0.0, 0.0, 0.0});
    expect_atom(built, 3, "H", first_left);
    expect_atom(built, 4, "H", second_left);
    expect_atom(built, 5, "O", {1.0, -1.5, 3.0});
}

const Vec3 methyl_h3 = {0.36, 1.03, 0.0};
const Vec3 methyl_h4 = {0.36, -0.515, 0.892};
const Vec3 methyl_h5 = {0.36, -0.515, -0.892};

const BuiltFixture fixtures[] = {
    // "H" ranks by the largest sum: hydrogen 4, nearest the oxygen, goes.
    {"m1_methyl_h", [](const Built& built) { expect_methyl_without(built, methyl_h3, methyl_h5); }},
    // "BF3" ranks by the smallest: hydrogen 5, farthest from it, goes.
    {"m1_methyl_bf3", [](const Built& built) { expect_methyl_without(built, methyl_h3, methyl_h4); }},
    // A text that names no group is accepted when nothing is added, and ranks
    // like "H".
    {"m1_methyl_unknown_group", [](const Built& built) { expect_methyl_without(built, methyl_h3, methyl_h5); }},
    // Hydrogens 3 and 4 are mirror images across y = 0, where the other atoms
    // lie: equal sums, and the lower-numbered one goes, for either ranking.
    {"m1_mirror_h",
     [](const Built& built) {
         ASSERT_EQ(built.atoms.size(), 4u);
         expect_atom(built, 3, "H", {0.4, -0.8, 0.45});
     }},
    {"m1_mirror_bf3",
     [](const Built& built) {
         ASSERT_EQ(built.atoms.size(), 4u);
         expect_atom(built, 3, "H", {0.4, -0.8, 0.45});
     }},
    // No hydrogen on the oxygen: the record, then the whole molecule, and the
    // charge of what was written: neutral.
    {"m1_formaldehyde_no_hydrogen",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         EXPECT_EQ(built.atoms.size(), 4u);
     }},
    // The proton table has no key (P, 1, 1): even a removal-only run, which
    // adds nothing, stops before ranking (see the .out file).
    {"m1_phosphine_h_missing_key", [](const Built& built) { EXPECT_TRUE(built.atoms.empty()); }},
    // Lithium replaces the P-H, on its axis (-0.6, 0.8, 0) at the lithium
    // length for (P, 1, 1), the count before the removal; (P, 1, 0) would
    // have no lithium length.
    {"m2_phosphine_li_replace",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         ASSERT_EQ(built.atoms.size(), 3u);
         expect_atom(built, 3, "Li", {-0.6 * 2.28, 0.8 * 2.28, 0.0});
         EXPECT_TRUE(built.atoms[2].added);  // two columns in the job file, as expect_job_lists checks
     }},
    {"m2_phosphine_bh3_missing_key", [](const Built& built) { EXPECT_TRUE(built.atoms.empty()); }},
    // Methylamine skeleton, N-H 1.044 along (0.3, -0.8, 0.6) and N-H 1.0
    // along (0, 0.6, 0.8): only the nitrogen weighs, so the nearer hydrogen
    // 4 has the larger sum. Lithium replaces it at 1.93 on its axis. The
    // skeleton N, C, H, Li holds 7 + 6 + 1 + 3 = 17 electrons: a doublet.
    {"m2_methylamine_li_replace",
     [](const Built& built) {
         testing::expect_charge(built, 0, 2);
         ASSERT_EQ(built.atoms.size(), 4u);
         expect_atom(built, 3, "H", {0.3, -0.8, 0.6});
         expect_atom(built, 4, "Li", {0.0, 0.6 * 1.93, 0.8 * 1.93});
     }},
    // BH3 replaces the farther hydrogen 3 at 1.58 on its axis; N, C, H, BH3
    // and the extra electron: 7 + 6 + 1 + 8 + 1 = 23 electrons, a doublet.
    {"m2_methylamine_bh3_replace",
     [](const Built& built) {
         testing::expect_charge(built, -1, 2);
         ASSERT_EQ(built.atoms.size(), 7u);
         expect_atom(built, 3, "H", {0.0, 0.6, 0.8});
         expect_atom(built, 4, "B", unit(Vec3{0.3, -0.8, 0.6}) * 1.58);
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.58, "H", 1.18);
     }},
    // The hydrogen comes off the carbon, the group goes on the oxygen: the
    // lowest-numbered hydrogen of the carbon (3) goes unranked, although an
    // oxygen near hydrogen 4 would rank 4 first; the group goes on the C=O
    // axis beyond the oxygen.
    {"m2_formaldehyde_other_atom_h",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         ASSERT_EQ(built.atoms.size(), 5u);
         expect_atom(built, 3, "H", {0.0, -0.935, -1.116});
         expect_atom(built, 5, "H", {0.0, 0.0, 1.636});
     }},
    {"m2_formaldehyde_other_atom_bf3",
     [](const Built& built) {
         testing::expect_charge(built, -1, 1);
         ASSERT_EQ(built.atoms.size(), 8u);
         expect_atom(built, 3, "H", {0.0, -0.935, -1.116});
         expect_atom(built, 5, "B", {0.0, 0.0, 0.676 + 1.54});
         expect_boron_group(built, {0.0, 0.0, 0.676}, 1.54, "F", 1.46);
     }},
    // Replacement asked on an oxygen without hydrogens: the record, and the
    // group placed on the C=O axis beyond the oxygen with nothing removed;
    // the charge is that of the adduct.
    {"m2_formaldehyde_no_hydrogen_h",
     [](const Built& built) {
         testing::expect_charge(built, 1, 1);
         ASSERT_EQ(built.atoms.size(), 5u);
         expect_atom(built, 5, "H", {0.0, 0.0, 1.636});
     }},
    {"m2_formaldehyde_no_hydrogen_bf3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         ASSERT_EQ(built.atoms.size(), 8u);
         expect_atom(built, 5, "B", {0.0, 0.0, 2.216});
     }},
};

TEST(Removal, Fixtures) {
    for (const BuiltFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        f.by_hand(testing::check_built_fixture(f.name));
    }
    const auto out = [](const char* name) { return testing::read_text_file(testing::fixture_path(name, ".out")); };
    EXPECT_EQ(out("m1_formaldehyde_no_hydrogen"), skip_removing);
    EXPECT_EQ(out("m2_formaldehyde_no_hydrogen_h"), skip_removing);
    EXPECT_EQ(out("m1_phosphine_h_missing_key"), " check library XHdistanceP            1           1\n");
    EXPECT_EQ(out("m2_phosphine_bh3_missing_key"), " check library XBH3distanceP            1           1\n");
    EXPECT_EQ(out("m2_phosphine_li_replace"), "");
}

TEST(Removal, Candidates) {
    const Molecule molecule = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                           {"O", {1.43, 0.0, 0.0}},
                                           {"H", {-0.5, 0.9, 0.0}},
                                           {"H", {1.8, 0.9, 0.0}},
                                           {"H", {-0.5, -0.9, 0.0}}});
    std::vector<Message> out;
    EXPECT_EQ(removal_candidates(molecule, 1, out), (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(removal_candidates(molecule, 2, out), (std::vector<std::int32_t>{4}));

    const Molecule ketone = molecule_of({{"C", {0.0, 0.0, 0.0}}, {"O", {1.2, 0.0, 0.0}}, {"H", {-0.6, 0.9, 0.0}}});
    EXPECT_TRUE(removal_candidates(ketone, 2, out).empty());
    EXPECT_EQ(testing::notes_text(out), skip_removing);
}

// Three hydrogens on a carbon with nothing electronegative around: every
// score is zero, for the proton and negated for the boron groups, and the
// first candidate goes. The group lies on that hydrogen's axis at the
// group's length, whatever the hydrogen's own distance.
TEST(Removal, ReplacementTiesAndAxis) {
    const Molecule molecule = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                           {"C", {-1.5, 0.0, 0.0}},
                                           {"H", {0.3, 0.0, 1.0}},
                                           {"H", {0.4, 0.9, -0.5}},
                                           {"H", {0.4, -0.9, -0.5}}});
    std::vector<Message> out;
    const Refusable<SiteNeighbours> found = find_neighbours(molecule, 1, false, out);
    ASSERT_FALSE(found.refused());
    const SiteNeighbours& site = found.value();
    const std::vector<std::int32_t> candidates = {3, 4, 5};
    struct Case {
        Group group;
        double length;
    };
    for (const Case c : {Case{Group::H, 1.1}, Case{Group::Li, 2.0}, Case{Group::BH3, 2.0}, Case{Group::BF3, 2.0}}) {
        const Refusable<Replacement> replaced = replace_hydrogen(molecule, 1, c.group, site, candidates);
        ASSERT_FALSE(replaced.refused());
        const Replacement& replacement = replaced.value();
        EXPECT_EQ(replacement.removed_hydrogen, 3);
        const Vec3 expected = unit(Vec3{0.3, 0.0, 1.0}) * c.length;
        EXPECT_NEAR(replacement.site_to_added.x, expected.x, 1e-12);
        EXPECT_NEAR(replacement.site_to_added.y, expected.y, 1e-12);
        EXPECT_NEAR(replacement.site_to_added.z, expected.z, 1e-12);
    }
    EXPECT_TRUE(out.empty());

    // An oxygen 1.68 from hydrogen 5, 3.21 from 3 and 3.44 from 4 (and not
    // bonded to the site): the proton and lithium take 5, the boron groups 4.
    const Molecule near_oxygen = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                              {"C", {-1.5, 0.0, 0.0}},
                                              {"H", {0.3, 0.0, 1.0}},
                                              {"H", {0.4, 0.9, -0.5}},
                                              {"H", {0.4, -0.9, -0.5}},
                                              {"O", {0.5, -2.5, -1.0}}});
    const Refusable<SiteNeighbours> found_again = find_neighbours(near_oxygen, 1, false, out);
    ASSERT_FALSE(found_again.refused());
    const SiteNeighbours& same_site = found_again.value();
    EXPECT_EQ(replace_hydrogen(near_oxygen, 1, Group::H, same_site, candidates).value().removed_hydrogen, 5);
    EXPECT_EQ(replace_hydrogen(near_oxygen, 1, Group::Li, same_site, candidates).value().removed_hydrogen, 5);
    EXPECT_EQ(replace_hydrogen(near_oxygen, 1, Group::BH3, same_site, candidates).value().removed_hydrogen, 4);
    EXPECT_EQ(replace_hydrogen(near_oxygen, 1, Group::BF3, same_site, candidates).value().removed_hydrogen, 4);
}

}  // namespace removal_test
}  // namespace adductprep
