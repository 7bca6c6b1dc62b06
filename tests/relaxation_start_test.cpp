// The nudges before a relaxation: a boron group turned to its largest
// closest contact, a new bond tilted off a mirror plane of the site.
#include <gtest/gtest.h>

#include <cmath>

#include "chem/build.hpp"
#include "chem/coordination.hpp"
#include "chem/relaxation_start.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace relaxation_start_test {

using testing::degrees_between;
using testing::molecule_of;
constexpr auto add = testing::adduct_request;

// Water in the yz plane, the bisector along +z: a mirror plane (x = 0) holds
// every atom and the bisector the proton is put on.
Molecule water() {
    return molecule_of({{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}});
}

// Formaldehyde in the yz plane, C=O along +z: the proton goes on the axis.
Molecule formaldehyde() {
    return molecule_of({{"C", {0, 0, -0.529}}, {"O", {0, 0, 0.676}}, {"H", {0, 0.935, -1.116}}, {"H", {0, -0.935, -1.116}}});
}

TEST(RelaxationStart, WaterProtonLeavesTheMolecularPlaneByTheTilt) {
    Outcome geometry = build_geometry(water(), add(1, Group::H));
    ASSERT_FALSE(refused(geometry));
    const Vec3 site = position(geometry.molecule, 1);
    const Vec3 before = geometry.added[0].position;
    ASSERT_NEAR(before.x, 0.0, 1e-12) << "built in the plane of the molecule";
    ASSERT_TRUE(tilt_off_mirror_plane(geometry));
    const Vec3 after = geometry.added[0].position;
    // Turned about the site: same bond length, 5 degrees from where it was,
    // and out of the molecular plane (x != 0) along its normal.
    EXPECT_NEAR(distance(after, site), distance(before, site), 1e-12);
    EXPECT_NEAR(degrees_between(after - site, before - site), mirror_tilt_degrees, 1e-9);
    EXPECT_NEAR(std::fabs(after.x), distance(before, site) * std::sin(mirror_tilt_degrees * M_PI / 180.0), 1e-12);
    EXPECT_NEAR(after.y, 0.0, 1e-12);
}

TEST(RelaxationStart, CarbonylProtonTiltsWithinTheMolecularPlane) {
    Outcome geometry = build_geometry(formaldehyde(), add(2, Group::H));
    ASSERT_FALSE(refused(geometry));
    const Vec3 c = position(geometry.molecule, 1);
    const Vec3 o = position(geometry.molecule, 2);
    EXPECT_NEAR(degrees_between(c - o, geometry.added[0].position - o), 180.0, 1e-9);
    ASSERT_TRUE(tilt_off_mirror_plane(geometry));
    const Vec3 h = geometry.added[0].position;
    // The lone pairs of a carbonyl oxygen lie in the molecule's plane (x = 0):
    // the proton stays in it, C=O-H now 175 degrees, leaning toward H3's side (+y).
    EXPECT_NEAR(h.x, 0.0, 1e-12);
    EXPECT_NEAR(degrees_between(c - o, h - o), 180.0 - mirror_tilt_degrees, 1e-9);
    EXPECT_GT(h.y, 0.0);
}

TEST(RelaxationStart, NoTiltWithoutAMirrorPlaneOrWithTheLonePairOnTheBond) {
    // Water with an oxygen atom 3.5 A away off its plane: no mirror plane
    // holds the bisector any more (water alone always has one: its own plane).
    Molecule bent = molecule_of(
        {{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}, {"O", {2.5, 0, 2.5}}});
    Outcome tilted = build_geometry(bent, add(1, Group::H));
    ASSERT_FALSE(refused(tilted));
    const Vec3 built = tilted.added[0].position;
    EXPECT_FALSE(tilt_off_mirror_plane(tilted));
    EXPECT_EQ(tilted.added[0].position.x, built.x);
    // Ammonia: the lone pair lies on the new bond, NH4+ is the true minimum.
    Molecule ammonia = molecule_of({{"N", {0, 0, 0.1126}},
                                    {"H", {0, 0.9372, -0.2626}},
                                    {"H", {0.8116, -0.4686, -0.2626}},
                                    {"H", {-0.8116, -0.4686, -0.2626}}});
    Outcome ammonium = build_geometry(ammonia, add(1, Group::H));
    ASSERT_FALSE(refused(ammonium));
    EXPECT_FALSE(tilt_off_mirror_plane(ammonium));
}

// The smallest distance from the group's substituents to the molecule's atoms.
double substituent_contact(const Outcome& geometry) {
    double contact = INFINITY;
    for (std::size_t k = 1; k < geometry.added.size(); ++k)
        for (std::int32_t atom = 1; atom <= atom_count(geometry.molecule); ++atom)
            contact = std::fmin(contact, distance(geometry.added[k].position, position(geometry.molecule, atom)));
    return contact;
}

TEST(RelaxationStart, BoronGroupTurnsToItsLargestClosestContact) {
    Molecule ammonia = molecule_of({{"N", {0, 0, 0.1126}},
                                    {"H", {0, 0.9372, -0.2626}},
                                    {"H", {0.8116, -0.4686, -0.2626}},
                                    {"H", {-0.8116, -0.4686, -0.2626}}});
    Outcome geometry = build_geometry(ammonia, add(1, Group::BF3));
    ASSERT_FALSE(refused(geometry));
    const Outcome before = geometry;
    const int turn = turn_boron_group(geometry);
    // Rigid turn about the N-B axis: boron fixed, B-F lengths and F-B-N angles kept.
    const Vec3 n = position(geometry.molecule, 1);
    const Vec3 b = geometry.added[0].position;
    EXPECT_EQ(b.x, before.added[0].position.x);
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_NEAR(distance(geometry.added[k].position, b), distance(before.added[k].position, b), 1e-12);
        EXPECT_NEAR(degrees_between(geometry.added[k].position - b, n - b),
                    degrees_between(before.added[k].position - b, n - b), 1e-9);
    }
    // No whole-degree turn does better: checked by turning the built group
    // through every degree by hand (Rodrigues' formula).
    const Vec3 axis = unit(b - n);
    double best = -1;
    for (int degrees = 0; degrees < 120; ++degrees) {
        const double a = degrees * M_PI / 180.0;
        Outcome trial = before;
        for (std::size_t k = 1; k < 4; ++k) {
            const Vec3 v = trial.added[k].position - b;
            trial.added[k].position = b + (v * std::cos(a) + cross(axis, v) * std::sin(a)) +
                                      axis * (dot(axis, v) * (1 - std::cos(a)));
        }
        best = std::fmax(best, substituent_contact(trial));
    }
    EXPECT_NEAR(substituent_contact(geometry), best, 1e-9);
    // Staggered against the three N-H bonds: a turn of 60 degrees from eclipsed, or none.
    EXPECT_GE(substituent_contact(geometry), substituent_contact(before));
    EXPECT_TRUE(turn >= 0 && turn < 120);
}

TEST(RelaxationStart, NothingToTurnWithoutABoronGroup) {
    Outcome geometry = build_geometry(water(), add(1, Group::Li));
    ASSERT_FALSE(refused(geometry));
    EXPECT_EQ(turn_boron_group(geometry), 0);
}

// ---- starts along the lone pairs -------------------------------------------

// Every start keeps the built bond length and the group's own shape: the
// added atoms turned rigidly about the site.
void expect_rigid_turn(const Outcome& built, const Outcome& start) {
    const Vec3 site = position(built.molecule, built.site.atom);
    ASSERT_EQ(start.added.size(), built.added.size());
    EXPECT_NEAR(distance(start.added[0].position, site), distance(built.added[0].position, site), 1e-9);
    for (std::size_t k = 1; k < built.added.size(); ++k)
        EXPECT_NEAR(distance(start.added[k].position, start.added[0].position),
                    distance(built.added[k].position, built.added[0].position), 1e-9);
    EXPECT_EQ(start.molecule.positions.size(), built.molecule.positions.size());
    for (std::size_t a = 0; a < built.molecule.positions.size(); ++a)
        EXPECT_EQ(distance(start.molecule.positions[a], built.molecule.positions[a]), 0.0) << "atom " << a + 1;
}

TEST(LonePairStarts, ACarbonylOxygenGetsTheInPlaneDirections120DegreesFromTheBond) {
    // Formaldehyde: the plane through C=O across the molecule maps the two
    // lone pairs onto each other, so one start; fluoroformaldehyde (H on C
    // replaced by F) has none, so syn and anti.
    const Molecule fluoro = molecule_of(
        {{"C", {0, 0, -0.529}}, {"O", {0, 0, 0.676}}, {"H", {0, 0.935, -1.116}}, {"F", {0, -1.1, -1.25}}});
    struct Case {
        Molecule molecule;
        Group group;
        std::size_t starts;
    };
    const Case cases[] = {{formaldehyde(), Group::H, 1}, {fluoro, Group::H, 2}, {fluoro, Group::BF3, 2}};
    for (const Case& c : cases) {
        const Outcome built = build_geometry(c.molecule, add(2, c.group));
        ASSERT_FALSE(refused(built));
        const std::vector<Outcome> starts = lone_pair_starts(built);
        ASSERT_EQ(starts.size(), c.starts);
        const Vec3 carbon = position(built.molecule, 1);
        const Vec3 oxygen = position(built.molecule, 2);
        double side = 0;
        for (const Outcome& start : starts) {
            expect_rigid_turn(built, start);
            const Vec3 acid = start.added[0].position;
            EXPECT_NEAR(degrees_between(carbon - oxygen, acid - oxygen), single_neighbour_lone_pair_degrees, 1e-9);
            EXPECT_NEAR(acid.x, 0.0, 1e-9) << "in the molecule's plane";
            EXPECT_NE(acid.y * side, acid.y * acid.y) << "the second start is on the other side";
            side = acid.y;
        }
    }
}

TEST(LonePairStarts, ABentOxygenGetsTheTetrahedralDirectionsOffItsPlane) {
    // Water: its own plane is a mirror plane, one start; with an atom off
    // the plane, both.
    const Molecule lopsided = molecule_of(
        {{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}, {"He", {2.5, 0, 2.5}}});
    for (const auto& [molecule, expected] : {std::pair{water(), 1u}, std::pair{lopsided, 2u}}) {
        const Outcome built = build_geometry(molecule, add(1, Group::H));
        ASSERT_FALSE(refused(built));
        const std::vector<Outcome> starts = lone_pair_starts(built);
        ASSERT_EQ(starts.size(), expected);
        const Vec3 o = position(built.molecule, 1);
        for (const Outcome& start : starts) {
            expect_rigid_turn(built, start);
            const Vec3 h = start.added[0].position - o;
            // Off the plane by the lone pair's half angle, on the far side of the bisector.
            EXPECT_NEAR(degrees_between(h, Vec3{0, 0, 1}), bent_site_lone_pair_half_degrees, 1e-9);
            EXPECT_NEAR(h.y, 0.0, 1e-9);
        }
        if (expected == 2) {
            EXPECT_LT(starts[0].added[0].position.x * starts[1].added[0].position.x, 0.0);
        }
    }
}

TEST(LonePairStarts, NitrogenAndRefusedGeometriesGetNone) {
    const Molecule ammonia = molecule_of(
        {{"N", {0, 0, 0.1}}, {"H", {0, 0.94, -0.27}}, {"H", {0.814, -0.47, -0.27}}, {"H", {-0.814, -0.47, -0.27}}});
    const Outcome built = build_geometry(ammonia, add(1, Group::H));
    ASSERT_FALSE(refused(built));
    EXPECT_TRUE(lone_pair_starts(built).empty());
    Outcome refusal = build_geometry(water(), add(1, Group::H));
    refusal.refusal = Refusal{};
    EXPECT_TRUE(lone_pair_starts(refusal).empty());
}

// 1,2-Dimethoxyethane's two oxygens 2.9 A apart, Li+ built on O1.
TEST(ChelateStart, LithiumGoesEquallyFarFromBothDonorsAwayFromTheRest) {
    const Molecule pair = molecule_of({{"O", {0, 0, 0}}, {"O", {2.9, 0, 0}}, {"C", {-0.7, -1.2, 0}},
                                       {"C", {3.6, -1.2, 0}}, {"C", {1.45, -0.8, 0}}});
    const Outcome built = build_geometry(pair, add(1, Group::Li));
    ASSERT_FALSE(refused(built));
    const std::optional<Outcome> start = chelate_start(built, 2);
    ASSERT_TRUE(start.has_value());
    const Vec3 li = start->added[0].position;
    EXPECT_NEAR(distance(li, position(pair, 1)), chelate_start_distance, 1e-9);
    EXPECT_NEAR(distance(li, position(pair, 2)), chelate_start_distance, 1e-9);
    // The carbons lie below (y < 0): the lithium goes above them.
    EXPECT_NEAR(li.x, 1.45, 1e-9);
    EXPECT_GT(li.y, 1.0);
    EXPECT_NEAR(li.z, 0.0, 0.02);
    // Too far apart, the same atom, a boron group: no start.
    const Molecule far = molecule_of({{"O", {0, 0, 0}}, {"O", {4.6, 0, 0}}, {"C", {-0.7, -1.2, 0}}, {"C", {5.3, -1.2, 0}}});
    const Outcome far_built = build_geometry(far, add(1, Group::Li));
    ASSERT_FALSE(refused(far_built));
    EXPECT_FALSE(chelate_start(far_built, 2).has_value());
    EXPECT_FALSE(chelate_start(built, 1).has_value());
    EXPECT_FALSE(chelate_start(build_geometry(pair, add(1, Group::BF3)), 2).has_value());
}

TEST(Coordination, LithiumCountsEveryDonorWithinItsContactLimitAndHydrogenOnlyItsReach) {
    const Molecule three = molecule_of({{"O", {0, 0, 0}}, {"O", {4.0, 0, 0}}, {"N", {2.0, 3.0, 0}}, {"H", {2.0, 0.9, 0}}});
    // Li 2.0 A from O1 and 2.2 from O2, 3.0 from N3 (limit 2.44), 0.9 from a hydrogen.
    Outcome geometry;
    geometry.molecule = three;
    geometry.site.atom = 1;
    geometry.added = {AddedAtom{"Li", {2.0, 0.0, 0.0}}};
    geometry.molecule.positions[1] = {4.2, 0, 0};
    EXPECT_EQ(acid_coordination(geometry, 0.0), (std::vector<std::int32_t>{1, 2}));
    geometry.added[0].symbol = "H";
    EXPECT_EQ(acid_coordination(geometry, 2.1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(acid_coordination(geometry, 2.3), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(lithium_contact_limit(Element::C).has_value());
}

TEST(Coordination, LithiumOnBothOxygensOfASulfoneIsNotBoundToTheSulfur) {
    // Dimethyl sulfone (S=O 1.44, S-C 1.75 A), Li+ 1.70 A from both oxygens
    // and 2.0 A from the sulfur, inside the Li-S contact limit (2.78 A): a
    // sulfur with four neighbours has no lone pair left to give.
    Outcome geometry;
    geometry.molecule = molecule_of({{"S", {0, 0, 0}},
                                     {"O", {1.2, 0.8, 0}},
                                     {"O", {-1.2, 0.8, 0}},
                                     {"C", {0, -0.9, 1.5}},
                                     {"C", {0, -0.9, -1.5}}});
    geometry.site.atom = 2;
    geometry.added = {AddedAtom{"Li", {0, 2.0, 0}}};
    EXPECT_EQ(acid_coordination(geometry, 0.0), (std::vector<std::int32_t>{2, 3}));
    // With one carbon gone the sulfur keeps a lone pair (a sulfoxide-like S) and counts.
    geometry.molecule = molecule_of({{"S", {0, 0, 0}}, {"O", {1.2, 0.8, 0}}, {"O", {-1.2, 0.8, 0}}, {"C", {0, -0.9, 1.5}}});
    EXPECT_EQ(acid_coordination(geometry, 0.0), (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace relaxation_start_test
}  // namespace adductprep
