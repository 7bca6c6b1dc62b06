// The build must evaluate every expression as written: no fused multiply-adds
// (-ffp-contract=fast on a machine with FMA) and no fast math. These tests
// fail when either creeps in, in the test's own code and in the library's.
#include <gtest/gtest.h>

#include <string>

#include "cli/single_deck.hpp"
#include "chem/vec3.hpp"

namespace adductprep {
namespace fp_order_test {

// The inputs go through volatile variables so that the compiler can not fold
// the arithmetic at compile time, where it would not fuse anything.
Vec3 opaque(double x, double y, double z) {
    volatile double vx = x, vy = y, vz = z;
    return {vx, vy, vz};
}

TEST(FloatingPointOrder, CrossProductOfAVectorWithItselfIsExactlyZero) {
    // Each component is p - p: for v = w = (0.3, 0.7, 1.1), x = v.y*w.z - v.z*w.y,
    // and both products are the same double, the one nearest 0.7 * 1.1
    // (multiplication commutes), so x is exactly 0; likewise y and z.
    // A fused multiply-add keeps one product unrounded and leaves the
    // rounding error of the other: 0.7*1.1 - fl(0.7*1.1) = -4.44e-18,
    // 1.1*0.3 - fl(1.1*0.3) = -1.11e-18, 0.3*0.7 - fl(0.3*0.7) = -1.33e-17.
    // Two copies, so that the compiler can not see that the products are equal.
    const Vec3 v = opaque(0.3, 0.7, 1.1);
    const Vec3 w = opaque(0.3, 0.7, 1.1);
    const Vec3 c = cross(v, w);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.z, 0.0);
}

TEST(FloatingPointOrder, DotProductAddsInTheStatedOrder) {
    // ((1*1 + 1*1e16) + 1*(-1e16)): 1 + 1e16 is halfway between 1e16 and
    // 1e16 + 2 (the spacing of doubles there) and rounds to the even 1e16;
    // minus 1e16 gives 0. Summed in another order the result is 1.
    const Vec3 ones = opaque(1.0, 1.0, 1.0);
    const Vec3 big = opaque(1.0, 1e16, -1e16);
    EXPECT_EQ(dot(ones, big), 0.0);
}

std::string deck(const std::string& atoms, int atom_count, const std::string& group) {
    return std::to_string(atom_count) + "\ntitle\n" + atoms + "mode\n0\n\nsite\n1\n\nremoval\n0\n\ngroup\n" + group +
           "\n\nfiles\njob.com\njob.chk\n8\n1\n";
}

TEST(FloatingPointOrder, SiteExactlyBetweenItsTwoNeighbours) {
    // The carbon at the origin has its two carbon neighbours at
    // a = (0.3, 0.7, 1.1) and b = -a: the cosine of the angle is -1, below
    // -0.95, so the added atom goes along a x b. Every component of a x b is
    // p - p with p one rounded product (0.7*(-1.1) - 1.1*(-0.7), ...), so
    // a x b is exactly (0, 0, 0), the direction is 0/0 and the run stops
    // with its message. Fused, a x b is a vector of rounding errors
    // (about 1e-17 long) and the proton would be written along it.
    const RunResult result = run_on_text(deck("C 0.0 0.0 0.0\nC 0.3 0.7 1.1\nC -0.3 -0.7 -1.1\n", 3, "H"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, " degenerate geometry - can not place the group to add\n");
    EXPECT_TRUE(result.files.empty());
}

TEST(FloatingPointOrder, EqualScoresAreDecidedByTheLastBits) {
    // Methylamine, BH3 on the nitrogen (two hydrogens, one carbon): the two
    // hydrogens and the boron take the three tetrahedral places away from
    // the carbon, and the boron goes to the place of largest score. The only
    // electronegative atom is the nitrogen itself, L = 1.58 from each place,
    // so the three scores are -3.04 / d*d with d = 1.58 up to the last bits
    // of each place's coordinates: which place wins, and so every printed
    // line below from the first moved hydrogen on, depends on the exact
    // rounding of each operation. The lines are those of the independent
    // oracle (tests/oracle/oracle.py), which evaluates every expression in
    // the stated order in plain double arithmetic; a build with fused
    // multiply-adds puts the boron on another place.
    const std::string atoms =
        "N      0.000000     0.000000     0.000000\n"
        "H      0.000000    -0.952237     0.336667\n"
        "H     -0.824662     0.476119     0.336667\n"
        "C      0.000000     0.000000    -1.470000\n"
        "H     -0.889981     0.513831    -1.833333\n"
        "H      0.000000    -1.027662    -1.833333\n"
        "H      0.889981     0.513831    -1.833333\n";
    const RunResult result = run_on_text(deck(atoms, 7, "BH3"));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.files.count("job.com"), 1u);
    const std::string& job = result.files.at("job.com");
    const std::string expected =
        " 0 1\n"
        "N          0.0000000         0.0000000         0.0000000\n"
        "H          1.0045506        -0.0925595         0.3566664\n"
        "H         -0.4221166         0.9162460         0.3566663\n"
        "C          0.0000000         0.0000000        -1.4700000\n"
        "H         -0.8899810         0.5138310        -1.8333330\n"
        "H          0.0000000        -1.0276620        -1.8333330\n"
        "H          0.8899810         0.5138310        -1.8333330\n"
        "B        -0.8600427        -1.2162847         0.5266669\n"
        "H        -0.1421723        -2.0971872         0.8445865\n"
        "H        -1.4977848        -0.8729156         1.4582154\n"
        "H        -1.5824815        -1.5871158        -0.3294677\n"
        "  \n";
    const std::size_t start = job.find(" 0 1\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(job.substr(start, expected.size()), expected);
}

}  // namespace fp_order_test
}  // namespace adductprep
