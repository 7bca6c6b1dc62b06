// Distance and the three template rotations: the substituent vectors keep
// the template's length and tetrahedral angles about the base-to-target
// direction, for targets in general position and for targets parallel or
// antiparallel to the template's own axis, and do not depend on where the
// pair sits or how far apart it is.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "chemistry_support.hpp"
#include "chem/bond_limits.hpp"
#include "chem/rotation.hpp"

namespace adductprep {
namespace rotation_test {

using testing::degrees_between;
using testing::tetrahedral_degrees;

using Rotation = Refusable<TurnedTemplate> (*)(Vec3, Vec3);

// The turned template; a refused turn fails the test.
TurnedTemplate turned(Rotation rotation, Vec3 target, Vec3 base) {
    const Refusable<TurnedTemplate> result = rotation(target, base);
    if (result.refused()) {
        ADD_FAILURE() << "turn refused";
        return {};
    }
    return result.value();
}

struct Member {
    const char* name;
    Rotation rotation;
    double substituent_length;  // Angstrom
    Vec3 axis;                  // the template's base-to-centre offset
};

const Member members[] = {
    {"rotate_methyl", rotate_methyl, 1.07, {0.5133329033851624, 0.7259626984596252, 1.2574050426483154}},
    {"rotate_borane", rotate_borane, 1.18, {0.5498591661453247, 0.7763000279664993, 1.348151795566082}},
    {"rotate_boron_trifluoride", rotate_boron_trifluoride, 1.46, {0.5498591661453247, 0.7763000279664993, 1.348151795566082}},
};

struct Pair {
    Vec3 target, base;
};

// Targets and bases: along the axes, near the origin, far from it, short and
// long separations, and general positions.
const Pair pairs[] = {
    {{0.0, 0.0, 1.54}, {0.0, 0.0, 0.0}},
    {{0.0, 0.0, -1.2}, {0.0, 0.0, 0.0}},
    {{1.5, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {{0.0, -1.0, 0.0}, {0.0, 0.0, 0.0}},
    {{0.0, 0.0, 0.0}, {-1.47, 0.0, 0.0}},
    {{0.2, -0.7, 1.3}, {-0.9, 0.4, 0.1}},
    {{1.234, 2.345, -3.456}, {0.111, 1.222, -2.333}},
    {{-5.5, 7.25, 3.125}, {-6.0, 8.0, 2.0}},
    {{12.0, -40.0, 7.5}, {11.1, -41.3, 7.9}},
    {{0.3, 0.1, -0.2}, {0.3, 0.1, 2.8}},
    {{0.001, 0.002, 0.003}, {0.0, 0.0, 0.0}},
    {{100.0, 100.0, 100.0}, {98.0, 99.0, 101.0}},
};

// Lengths, the angles to the bond back to the base and to each other, the sum
// along the base-to-target direction, all finite.
void expect_tetrahedral(const std::array<Vec3, 3>& out, Vec3 target, Vec3 base, double substituent_length) {
    const Vec3 back = base - target;
    const Vec3 forward = unit(target - base);
    Vec3 sum;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("substituent " + std::to_string(k + 1));
        ASSERT_TRUE(is_finite(out[k]));
        EXPECT_NEAR(length(out[k]), substituent_length, 1e-6);
        EXPECT_NEAR(degrees_between(out[k], back), tetrahedral_degrees, 1e-4);
        EXPECT_NEAR(degrees_between(out[k], out[(k + 1) % 3]), tetrahedral_degrees, 1e-4);
        sum = sum + out[k];
    }
    EXPECT_NEAR(sum.x, forward.x * substituent_length, 1e-6);
    EXPECT_NEAR(sum.y, forward.y * substituent_length, 1e-6);
    EXPECT_NEAR(sum.z, forward.z * substituent_length, 1e-6);
}

void expect_same(const std::array<Vec3, 3>& a, const std::array<Vec3, 3>& b, double slack) {
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k].x, b[k].x, slack);
        EXPECT_NEAR(a[k].y, b[k].y, slack);
        EXPECT_NEAR(a[k].z, b[k].z, slack);
    }
}

TEST(Rotation, Distance) {
    EXPECT_EQ(distance(1.5, -2.0, 3.25, 1.5, -2.0, 3.25), 0.0);
    EXPECT_EQ(distance(0.0, 0.0, 0.0, 3.0, 4.0, 0.0), 5.0);
    EXPECT_EQ(distance(1.0, 2.0, 3.0, 3.0, 5.0, 9.0), 7.0);
    EXPECT_EQ(distance(0.1, -0.7, 2.3, -1.9, 0.4, 0.05), distance(-1.9, 0.4, 0.05, 0.1, -0.7, 2.3));
    EXPECT_EQ(distance(0.0, 0.0, 0.0, 0.0, 0.0, 1.2), 1.2);
}

TEST(Rotation, TetrahedralAboutTheBond) {
    for (const Member& m : members) {
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(m.name) + " target (" + std::to_string(p.target.x) + ", " +
                         std::to_string(p.target.y) + ", " + std::to_string(p.target.z) + ")");
            expect_tetrahedral(turned(m.rotation, p.target, p.base), p.target, p.base, m.substituent_length);
        }
    }
}

// The bonds inside the groups the templates build are ones the program's
// own neighbour search counts: methyl C-H 1.07 within the C-H limit 1.2,
// B-H 1.18 within 1.2, B-F 1.46 within 1.5. Measured on rotated results, so
// the templates' single-precision lengths are what is checked.
TEST(Rotation, SubstituentBondsWithinTheBondLimits) {
    struct Bond {
        Rotation rotation;
        Element centre, substituent;
    };
    const Bond bonds[] = {{rotate_methyl, Element::C, Element::H},
                          {rotate_borane, Element::B, Element::H},
                          {rotate_boron_trifluoride, Element::B, Element::F}};
    for (const Bond& bond : bonds) {
        const std::optional<double> limit = bond_limit(bond.centre, bond.substituent);
        ASSERT_TRUE(limit);
        for (const Pair& p : pairs) {
            for (const Vec3& v : turned(bond.rotation, p.target, p.base)) EXPECT_LE(length(v), *limit);
        }
    }
}

TEST(Rotation, IndependentOfPlaceAndSeparation) {
    const Vec3 offsets[] = {{1.0, 0.0, 0.0}, {-3.5, 2.25, 10.0}, {50.0, -50.0, 25.0}};
    const double stretches[] = {0.5, 2.0, 7.3};
    for (const Member& m : members) {
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(m.name) + " base (" + std::to_string(p.base.x) + ", " +
                         std::to_string(p.base.y) + ", " + std::to_string(p.base.z) + ")");
            const auto reference = turned(m.rotation, p.target, p.base);
            for (const Vec3 offset : offsets) {
                expect_same(turned(m.rotation, p.target + offset, p.base + offset), reference, 1e-9);
            }
            for (const double stretch : stretches) {
                expect_same(turned(m.rotation, p.base + (p.target - p.base) * stretch, p.base), reference, 1e-9);
            }
        }
    }
}

// A target on the template's own axis seen from a base at the origin, at a
// power of two of the axis offset, makes the cross product of the two
// directions exactly zero: no turn for the same direction, a half-turn for
// the opposite one. Targets a millionth of a radian off the axis turn the
// ordinary way. Every result is a finite tetrahedron.
TEST(Rotation, TargetsAlongTheTemplateAxis) {
    const double powers_of_two[] = {2.0, -2.0, 1.0, -1.0, 0.5, -0.5, 4.0, -8.0};
    for (const Member& m : members) {
        for (const double k : powers_of_two) {
            SCOPED_TRACE(std::string(m.name) + " on the axis times " + std::to_string(k));
            const Vec3 target = m.axis * k;
            expect_tetrahedral(turned(m.rotation, target, {0.0, 0.0, 0.0}), target, {0.0, 0.0, 0.0},
                               m.substituent_length);
        }
        // Along the axis from other bases and at other lengths the cross
        // product is rounding noise and the cosine may round past 1 (base
        // (1.3, -0.4, 2.2) at 5 times the axis, for one); the turn is then
        // next to nothing about whatever axis the noise gives.
        const Vec3 bases[] = {{0.0, 0.0, 0.0}, {1.3, -0.4, 2.2}, {-20.0, 5.0, 0.5}};
        for (const Vec3 base : bases) {
            for (const double k : {5.0, 2.5, 1.1, 1.3, 0.3, 0.7, 0.9, 10.0}) {
                SCOPED_TRACE(std::string(m.name) + " along the axis times " + std::to_string(k) + ", base x " +
                             std::to_string(base.x));
                const Vec3 target = base + m.axis * k;
                expect_tetrahedral(turned(m.rotation, target, base), target, base, m.substituent_length);
            }
        }
        // Off the axis by 1e-6 of its length, either way along it.
        const Vec3 across = unit(cross(m.axis, Vec3{1.0, 0.0, 0.0})) * (1e-6 * length(m.axis));
        for (const Vec3 base : bases) {
            for (const double k : {1.0, -1.0, 3.0, -2.5}) {
                SCOPED_TRACE(std::string(m.name) + " near the axis times " + std::to_string(k) + ", base x " +
                             std::to_string(base.x));
                const Vec3 target = base + m.axis * k + across;
                expect_tetrahedral(turned(m.rotation, target, base), target, base, m.substituent_length);
            }
        }
    }
}

// Exactly along the axis from the origin nothing turns: the results are the
// template's own centre-to-substituent offsets.
TEST(Rotation, SameDirectionAsTheTemplateKeepsIt) {
    const Vec3 methyl_h[] = {{1.5833329558372498, 0.7259626984596252, 1.2574050426483154},
                             {0.15666571259498596, 1.7347682118415833, 1.2574050426483154},
                             {0.15666627883911133, 0.22155964374542236, 2.131056249141693}};
    const auto result = turned(rotate_methyl, members[0].axis * 2.0, {0.0, 0.0, 0.0});
    for (std::size_t k = 0; k < 3; ++k) {
        const Vec3 expected = methyl_h[k] - members[0].axis;
        EXPECT_EQ(result[k].x, expected.x);
        EXPECT_EQ(result[k].y, expected.y);
        EXPECT_EQ(result[k].z, expected.z);
    }
}

}  // namespace rotation_test
}  // namespace adductprep
