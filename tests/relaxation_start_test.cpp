// The nudges before a relaxation: a boron group turned to its largest
// closest contact, a new bond tilted off a mirror plane of the site.
#include <gtest/gtest.h>

#include <cmath>

#include "chem/build.hpp"
#include "chem/relaxation_start.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace {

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

}  // namespace
}  // namespace adductprep
