// Bonds by covalent radii: the pairs a constrained re-optimisation holds,
// found through a grid of cubes; the same pairs as comparing every pair.
#include <gtest/gtest.h>

#include <random>

#include "chem/covalent_bonds.hpp"

namespace adductprep {
namespace covalent_bonds_test {

TEST(CovalentBonds, DativeBondsCountHydrogenContactsDoNot) {
    // H3N-BH3 (B-N 1.658 A, limit 1.2 (0.84 + 0.71) = 1.86 A); the closest
    // H...H across the bond is about 2.5 A.
    const std::vector<int> numbers{7, 1, 1, 1, 5, 1, 1, 1};
    const std::vector<Vec3> positions{{0, 0, 0},          {0, 0.9450, -0.3810}, {0.8184, -0.4725, -0.3810},
                                      {-0.8184, -0.4725, -0.3810}, {0, 0, 1.658},        {0, -1.1560, 2.0540},
                                      {1.0011, 0.5780, 2.0540},    {-1.0011, 0.5780, 2.0540}};
    const std::vector<std::pair<int, int>> expected{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {4, 5}, {4, 6}, {4, 7}};
    EXPECT_EQ(covalent_bonds(numbers, positions), expected);
    // Li+ on ammonia's nitrogen at 2.0 A: bonded (limit 2.388 A).
    EXPECT_EQ(covalent_bonds({7, 3}, {{0, 0, 0}, {0, 0, 2.0}}), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(covalent_bonds({7, 3}, {{0, 0, 0}, {0, 0, 2.4}}).empty());
    // An element past the table has no bonds.
    EXPECT_TRUE(covalent_bonds({79, 6}, {{0, 0, 0}, {0, 0, 1.0}}).empty());
}

TEST(CovalentBonds, TheGridFindsWhatEveryPairFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-6.0, 6.0);
    std::uniform_int_distribution<int> element(1, 17);
    std::vector<int> numbers;
    std::vector<Vec3> positions;
    for (int i = 0; i < 400; ++i) {
        numbers.push_back(element(random));
        positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
    }
    std::vector<std::pair<int, int>> every_pair;
    for (int i = 0; i < 400; ++i)
        for (int j = i + 1; j < 400; ++j) {
            const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
            const double x = positions[ui].x - positions[uj].x, y = positions[ui].y - positions[uj].y,
                         z = positions[ui].z - positions[uj].z;
            const double limit = bond_margin * (covalent_radius[static_cast<std::size_t>(numbers[ui])] +
                                                covalent_radius[static_cast<std::size_t>(numbers[uj])]);
            if (x * x + y * y + z * z <= limit * limit) every_pair.emplace_back(i, j);
        }
    ASSERT_GT(every_pair.size(), 50u);
    EXPECT_EQ(covalent_bonds(numbers, positions), every_pair);
    // The same molecule with one far atom added (more cubes than a key holds).
    numbers.push_back(1);
    positions.push_back({1e7, 0, 0});
    EXPECT_EQ(covalent_bonds(numbers, positions), every_pair);
}

}  // namespace covalent_bonds_test
}  // namespace adductprep
