// Placement of the added atom by the direction rule of each site shape: each
// fixture deck (tests/fixtures/chemistry/<site shape>_*, named after the
// placement function that serves it) against its expected job file and
// standard output, and the key coordinates derived by hand from the rule,
// checked on the geometry the chemistry returns.
// Then the properties the two hydrogen-moving rules keep for every group.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chem/placement.hpp"
#include "chemistry_support.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace placement_test {

using testing::degrees_between;
using testing::expect_atom;
using testing::expect_boron_group;
using testing::Built;
using testing::tetrahedral_degrees;

const double root2 = std::sqrt(2.0);
const double root6 = std::sqrt(6.0);

// Two heavy neighbours and one hydrogen: the two directions 53.5 degrees either side of the outward bisector.
const double sin_t = std::sin(0.9337511498169663);
const double cos_t = std::cos(0.9337511498169663);

// Two hydrogens, with the first heavy neighbour along -x from the site: the template's
// single turn onto +x gives the three tetrahedral directions below (the
// template is good to about 1e-6, hence the wider slack for these).
const Vec3 f1 = {1.0 / 3.0, -root2 / 3.0, -root6 / 3.0};
const Vec3 f2 = {1.0 / 3.0, 2.0 * root2 / 3.0, 0.0};
const Vec3 f3 = {1.0 / 3.0, -root2 / 3.0, root6 / 3.0};
constexpr double template_slack = 2e-6;

using testing::BuiltFixture;

const BuiltFixture fixtures[] = {
    // One heavy neighbour, no hydrogen (axial). Beyond the oxygen on the C-O
    // axis (+z) at the table's length for O (1, 0): lithium 1.89, BF3 1.54.
    {"one_heavy_formaldehyde_li",
     [](const Built& built) {
         testing::expect_charge(built, 1, 1);
         expect_atom(built, 5, "Li", {0.0, 0.0, 0.676 + 1.89});
         EXPECT_TRUE(built.atoms[4].added);  // two columns in the job file, as expect_job_lists checks
     }},
    {"one_heavy_formaldehyde_bf3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         expect_atom(built, 5, "B", {0.0, 0.0, 0.676 + 1.54});
         expect_boron_group(built, {0.0, 0.0, 0.676}, 1.54, "F", 1.46);
     }},
    // The N-C bond lies exactly on the boron template's axis, so the boron
    // bond points exactly opposite it: the template takes a half-turn (the
    // cross product holds only rounding noise) and the group is still built.
    {"one_heavy_bf3_opposite_template_axis",
     [](const Built& built) {
         const Vec3 n = {0.4, -1.2, 0.7};
         const Vec3 c = {0.8832095613831694, -0.517796957637161, 1.8847394349724211};
         expect_atom(built, 3, "B", n + unit(n - c) * 1.58);
         expect_boron_group(built, n, 1.58, "F", 1.46);
     }},
    // C=O along (0.6, 0.8, 0) with the oxygen at 1.2: the proton 0.96 further.
    {"one_heavy_tilted_carbonyl_h",
     [](const Built& built) { expect_atom(built, 5, "H", {0.72 + 0.6 * 0.96, 0.96 + 0.8 * 0.96, 0.0}); }},

    // Two heavy neighbours below the oxygen, mirror images in x: the
    // outward bisector is +z.
    {"two_heavy_ether_h", [](const Built& built) { expect_atom(built, 4, "H", {0.0, 0.0, 0.96}); }},
    {"two_heavy_ether_bf3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         expect_atom(built, 4, "B", {0.0, 0.0, 1.54});
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.54, "F", 1.46);
     }},
    // The angle's cosine computes to exactly -0.95: still the bisector,
    // -(a + b) with a = (1.3, 0, 0) and b = (-1.21, y, 0), in the plane.
    {"two_heavy_boundary_bisector_h",
     [](const Built& built) {
         const Vec3 v = {-1.3 + 1.21, -0.3977077672664238, 0.0};
         expect_atom(built, 4, "H", unit(v) * 1.1);
     }},
    // One unit in the last place more linear: the normal a x b, which for two
    // vectors in the xy plane with a.x * b.y > a.y * b.x is +z.
    {"two_heavy_boundary_cross_h", [](const Built& built) { expect_atom(built, 4, "H", {0.0, 0.0, 1.1}); }},
    // About 171 degrees: the normal again, lithium at C (2, 0) length 2.0.
    {"two_heavy_near_linear_li", [](const Built& built) { expect_atom(built, 4, "Li", {0.0, 0.0, 2.0}); }},

    // Three heavy neighbours, pyramidal: three carbons 0.5 below the nitrogen (angle sum about
    // 328 degrees). The plane normal from the atom order points down (-z);
    // the sum of the neighbour-to-site vectors points up, so the group goes
    // up, outward, for every group: proton 1.0, BF3 1.58, lithium 1.93.
    {"three_heavy_trimethylamine_h", [](const Built& built) { expect_atom(built, 5, "H", {0.0, 0.0, 1.0}); }},
    {"three_heavy_trimethylamine_bf3",
     [](const Built& built) {
         expect_atom(built, 5, "B", {0.0, 0.0, 1.58});
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.58, "F", 1.46);
         for (std::size_t row = 2; row <= 4; ++row) {
             EXPECT_GT(length(built.atoms[row - 1].at - built.atoms[4].at), 2.4) << "carbon " << row;
         }
     }},
    // An oxygen below the carbons makes the inner side score higher for
    // lithium; a pyramidal site keeps the outward side all the same.
    {"three_heavy_trimethylamine_li_oxygen_inside", [](const Built& built) { expect_atom(built, 6, "Li", {0.0, 0.0, 1.93}); }},
    {"three_heavy_trimethylphosphine_bf3",
     [](const Built& built) {
         expect_atom(built, 5, "B", {0.0, 0.0, 1.93});
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.93, "F", 1.46);
     }},
    // Three heavy neighbours, planar: three carbons around a boron in the xy plane, counter-
    // clockwise seen from +z, so the plane normal is +z; the neighbour
    // vectors sum to zero, which keeps it. A proton stays there (1.2).
    {"three_heavy_planar_borane_h", [](const Built& built) { expect_atom(built, 5, "H", {0.0, 0.0, 1.2}); }},
    // Lithium scores both faces: nothing electronegative, a tie, and a tie
    // flips to the other face.
    {"three_heavy_planar_borane_li_tie", [](const Built& built) { expect_atom(built, 5, "Li", {0.0, 0.0, -2.11}); }},
    // An oxygen at (0, 0, 3): lithium takes the face near it (larger sum),
    // BH3 the far face (the negated sum is larger there).
    {"three_heavy_planar_borane_li_oxygen", [](const Built& built) { expect_atom(built, 6, "Li", {0.0, 0.0, 2.11}); }},
    {"three_heavy_planar_borane_bh3_oxygen",
     [](const Built& built) {
         expect_atom(built, 6, "B", {0.0, 0.0, -2.11});
         expect_boron_group(built, {0.0, 0.0, 0.0}, 2.11, "H", 1.18);
     }},

    // One heavy neighbour and one hydrogen: C-O along +x, O-H along -y from the oxygen: the outward bisector
    // is (1, 1, 0) / sqrt 2; the hydrogen stays.
    {"one_heavy_one_hydrogen_methanol_h",
     [](const Built& built) {
         expect_atom(built, 3, "H", {0.0, -0.96, 0.0});
         expect_atom(built, 4, "H", {0.96 / root2, 0.96 / root2, 0.0});
     }},
    {"one_heavy_one_hydrogen_methanol_li", [](const Built& built) { expect_atom(built, 4, "Li", {1.89 / root2, 1.89 / root2, 0.0}); }},

    // Two heavy neighbours and one hydrogen: carbons at (+-1.2, 0, -0.8): bisector +z, plane normal a x b = +y,
    // so d1 = (0, sin t, cos t) and d2 = (0, -sin t, cos t). The N-H is 1.0
    // long and keeps that length. A proton takes d2 without scoring, the
    // hydrogen d1, although a fluorine on the +y side would draw a scored
    // group to d1, as it draws lithium.
    {"two_heavy_one_hydrogen_dimethylamine_h",
     [](const Built& built) {
         expect_atom(built, 4, "H", {0.0, sin_t, cos_t});
         expect_atom(built, 6, "H", {0.0, -sin_t, cos_t});
         EXPECT_NEAR(degrees_between(built.atoms[3].at, built.atoms[5].at), 107.0, 1e-4);
     }},
    {"two_heavy_one_hydrogen_dimethylamine_li",
     [](const Built& built) {
         expect_atom(built, 4, "H", {0.0, -sin_t, cos_t});
         expect_atom(built, 6, "Li", Vec3{0.0, sin_t, cos_t} * 1.93);
     }},
    // With the fluorine on the -y side instead, BF3 avoids it and takes d1,
    // the hydrogen d2.
    // The skeleton N, C, C, H, F with BF3: 7 + 6 + 6 + 1 + 9 + 32 = 61
    // electrons, a doublet.
    {"two_heavy_one_hydrogen_dimethylamine_bf3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 2);
         expect_atom(built, 4, "H", {0.0, -sin_t, cos_t});
         expect_atom(built, 6, "B", Vec3{0.0, sin_t, cos_t} * 1.58);
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.58, "F", 1.46);
     }},
    // Without the fluorine both places score alike (mirror images): a tie
    // keeps the group along d2.
    {"two_heavy_one_hydrogen_dimethylamine_bh3_tie",
     [](const Built& built) {
         expect_atom(built, 4, "H", {0.0, sin_t, cos_t});
         expect_atom(built, 5, "B", Vec3{0.0, -sin_t, cos_t} * 1.58);
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.58, "H", 1.18);
     }},

    // Three heavy neighbours and one hydrogen: the hydrogen along (-0.6, -0.8, 0): the group opposite, at C (3, 1)
    // lengths 1.1 and 2.0.
    {"three_heavy_one_hydrogen_tertiary_carbon_h", [](const Built& built) { expect_atom(built, 6, "H", {0.66, 0.88, 0.0}); }},
    {"three_heavy_one_hydrogen_tertiary_carbon_li", [](const Built& built) { expect_atom(built, 6, "Li", {1.2, 1.6, 0.0}); }},

    // Two hydrogens: both move to template places 1.07 from the site. A
    // proton takes the third place unscored.
    {"two_hydrogens_methylene_h",
     [](const Built& built) {
         expect_atom(built, 3, "H", f1 * 1.07, template_slack);
         expect_atom(built, 4, "H", f2 * 1.07, template_slack);
         expect_atom(built, 5, "H", f3 * 1.1, template_slack);
     }},
    // Only carbons and hydrogens: all three places score zero, and the tie
    // goes to the first place.
    {"two_hydrogens_methylene_bf3_tie",
     [](const Built& built) {
         expect_atom(built, 3, "H", f2 * 1.07, template_slack);
         expect_atom(built, 4, "H", f3 * 1.07, template_slack);
         expect_atom(built, 5, "B", f1 * 2.0, template_slack);
         expect_boron_group(built, {0.0, 0.0, 0.0}, 2.0, "F", 1.46);
     }},
    // An oxygen 9 A beyond the first place and more than 10 A from the other
    // two: the first place scores lower, the other two tie at zero, and the
    // tie goes to the second place.
    {"two_hydrogens_methylene_bf3_far_oxygen",
     [](const Built& built) {
         expect_atom(built, 3, "H", f1 * 1.07, template_slack);
         expect_atom(built, 4, "H", f3 * 1.07, template_slack);
         expect_atom(built, 6, "B", f2 * 2.0, template_slack);
     }},
    // An oxygen nearest the third place and farthest from the second: BF3
    // takes the second (least electronegative surroundings), lithium the
    // third (most).
    {"two_hydrogens_methylamine_bf3",
     [](const Built& built) {
         expect_atom(built, 3, "H", f1 * 1.07, template_slack);
         expect_atom(built, 4, "H", f3 * 1.07, template_slack);
         expect_atom(built, 6, "B", f2 * 1.58, template_slack);
         expect_boron_group(built, {0.0, 0.0, 0.0}, 1.58, "F", 1.46);
     }},
    {"two_hydrogens_methylamine_li",
     [](const Built& built) {
         expect_atom(built, 3, "H", f1 * 1.07, template_slack);
         expect_atom(built, 4, "H", f2 * 1.07, template_slack);
         expect_atom(built, 6, "Li", f3 * 1.93, template_slack);
     }},
    // Three hydrogens, the carbon neighbour along -x: the group on +x,
    // the hydrogens where they were.
    {"three_hydrogens_ethane_h",
     [](const Built& built) {
         expect_atom(built, 3, "H", {0.36, 1.03, 0.0});
         expect_atom(built, 6, "H", {1.1, 0.0, 0.0});
     }},
    // C2H3 with BH3: 6 + 6 + 3 + 8 = 23 electrons, a doublet.
    {"three_hydrogens_ethane_bh3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 2);
         expect_atom(built, 6, "B", {2.0, 0.0, 0.0});
         expect_boron_group(built, {0.0, 0.0, 0.0}, 2.0, "H", 1.18);
     }},
};

TEST(Placement, Fixtures) {
    for (const BuiltFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Built built = testing::check_built_fixture(f.name);
        ASSERT_FALSE(built.atoms.empty());
        f.by_hand(built);
    }
}

const char* const groups[] = {"H", "Li", "BH3", "BF3"};

// Two heavy neighbours and one hydrogen in general position: whichever place the group takes, the hydrogen
// keeps its bond length and the two end 107 degrees apart, in the plane that
// bisects the two heavy neighbours.
TEST(Placement, OneHydrogenTwoHeavyKeepsTheHydrogenLength) {
    testing::DeckSpec deck;
    deck.atoms = {{"N", 0.3, -0.2, 0.1},
                  {"C", 1.5, 0.3, -0.5},
                  {"C", -0.9, 0.4, -0.6},
                  {"H", 0.25, -0.9, 0.75},
                  {"O", -2.0, -2.5, 1.5}};
    const Vec3 n = {0.3, -0.2, 0.1};
    const Vec3 k1 = {1.5, 0.3, -0.5}, k2 = {-0.9, 0.4, -0.6};
    const double r = length(Vec3{0.25, -0.9, 0.75} - n);
    for (const char* group : groups) {
        SCOPED_TRACE(group);
        deck.group = group;
        const Built built = testing::build_deck(deck);
        ASSERT_FALSE(built.refusal);
        ASSERT_TRUE(built.notes.empty());
        const Vec3 h = built.atoms.at(3).at - n;
        const Vec3 added = built.atoms.at(5).at - n;
        EXPECT_NEAR(length(h), r, 1e-6);
        EXPECT_NEAR(degrees_between(h, added), 107.0, 1e-4);
        // Equal angles to the two heavy neighbours: both lie in the bisecting plane.
        EXPECT_NEAR(degrees_between(h, k1 - n), degrees_between(h, k2 - n), 1e-4);
        EXPECT_NEAR(degrees_between(added, k1 - n), degrees_between(added, k2 - n), 1e-4);
    }
}

// Two hydrogens in general position: the two hydrogens 1.07 from the site, and the
// neighbour, both hydrogens and the group at tetrahedral angles around it.
TEST(Placement, TwoHydrogensTakeTetrahedralPlaces) {
    testing::DeckSpec deck;
    deck.atoms = {{"C", 0.4, 1.1, -0.3},
                  {"N", 1.3, 0.2, 0.5},
                  {"H", -0.2, 1.6, 0.5},
                  {"H", 0.1, 1.7, -1.0},
                  {"F", -1.0, -1.0, -2.0}};
    const Vec3 site = {0.4, 1.1, -0.3};
    const double lengths[] = {1.1, 2.0, 2.0, 2.0};
    for (std::size_t g = 0; g < 4; ++g) {
        SCOPED_TRACE(groups[g]);
        deck.group = groups[g];
        const Built built = testing::build_deck(deck);
        ASSERT_FALSE(built.refusal);
        ASSERT_TRUE(built.notes.empty());
        const Vec3 around[] = {built.atoms.at(1).at - site, built.atoms.at(2).at - site, built.atoms.at(3).at - site,
                               built.atoms.at(5).at - site};
        EXPECT_NEAR(length(around[1]), 1.07, 1e-6);
        EXPECT_NEAR(length(around[2]), 1.07, 1e-6);
        EXPECT_NEAR(length(around[3]), lengths[g], 1e-6);
        for (std::size_t i = 0; i < 4; ++i) {
            for (std::size_t j = i + 1; j < 4; ++j) {
                EXPECT_NEAR(degrees_between(around[i], around[j]), tetrahedral_degrees, 1e-4) << i << "-" << j;
            }
        }
    }
}

// The placement on its own returns its refusals, in its order: the valence
// first (four heavy neighbours go to the error report even with two
// hydrogens), then two hydrogens with a second heavy neighbour, then a key
// the group's table lacks; and a placement when none applies.
TEST(Placement, RefusalsComeBackAsValues) {
    using testing::molecule_of;
    const Molecule crowded = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                          {"C", {1.5, 0.0, 0.0}},
                                          {"C", {-1.5, 0.0, 0.0}},
                                          {"C", {0.0, 1.5, 0.0}},
                                          {"C", {0.0, -1.5, 0.0}},
                                          {"H", {0.0, 0.0, 1.0}},
                                          {"H", {0.0, 0.0, -1.0}}});
    const Molecule two_and_two = molecule_of({{"C", {0.0, 0.0, 0.0}},
                                              {"C", {1.5, 0.0, 0.0}},
                                              {"C", {-1.5, 0.0, 0.0}},
                                              {"H", {0.0, 0.0, 1.0}},
                                              {"H", {0.0, 0.0, -1.0}}});
    // Phosphine with H2 standing in for the heavy neighbour: the key P (1, 2),
    // which the lithium table lacks.
    const Molecule phosphine = molecule_of({{"P", {0.0, 0.0, 0.0}},
                                            {"H", {1.192329, 0.0, -0.771202}},
                                            {"H", {-0.596164, 1.032587, -0.771202}},
                                            {"H", {-0.596164, -1.032587, -0.771202}}});
    struct Case {
        const char* what;
        const Molecule* molecule;
        bool bare_sites;
        Group group;
        const char* refusal;  // as the record prints it; empty: placed
        RefusalTarget target;
    };
    const Case cases[] = {
        {"four heavy neighbours and two hydrogens", &crowded, false, Group::H,
         " error, too many valence bonds           4\n", RefusalTarget::error_report},
        {"two heavy neighbours and two hydrogens", &two_and_two, false, Group::BF3,
         " no free position on the site atom - can not place the group to add\n", RefusalTarget::standard_output},
        {"lithium on P (1, 2)", &phosphine, true, Group::Li, " check library XLIdistanceP            1           2\n",
         RefusalTarget::standard_output},
        {"a proton on P (1, 2)", &phosphine, true, Group::H, "", RefusalTarget::standard_output},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Message> notes;
        const Refusable<SiteNeighbours> site = find_neighbours(*c.molecule, 1, c.bare_sites, notes);
        ASSERT_FALSE(site.refused());
        EXPECT_TRUE(notes.empty());
        const Refusable<Placement> placed = place_added_atom(*c.molecule, 1, c.group, site.value());
        if (std::string(c.refusal).empty()) {
            ASSERT_FALSE(placed.refused());
            // The two real hydrogens take two of the three places; the
            // proton goes 1.35 from the phosphorus (the P (1, 2) length).
            EXPECT_EQ(placed.value().moved.size(), 2u);
            EXPECT_NEAR(length(placed.value().site_to_added), 1.35, 1e-12);
            continue;
        }
        ASSERT_TRUE(placed.refused());
        EXPECT_EQ(testing::refusal_text(placed), c.refusal);
        EXPECT_EQ(placed.refusal().target, c.target);
    }
    // A text that names no group consults no table.
    std::vector<Message> notes;
    const Refusable<SiteNeighbours> site = find_neighbours(phosphine, 1, true, notes);
    ASSERT_FALSE(site.refused());
    const Refusable<double> unknown = added_bond_length(Group::unknown, phosphine, 1, site.value());
    ASSERT_FALSE(unknown.refused());
    EXPECT_EQ(unknown.value(), 0.0);
}

}  // namespace placement_test
}  // namespace adductprep
