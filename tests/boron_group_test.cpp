// The BH3 and BF3 groups built on the boron: the boron at the site plus
// the site-to-boron vector, three substituents at the template's bond length, tetrahedral to
// the bond back to the site and to each other, summing along the
// site-to-boron direction; the bond's length moves the boron only.
#include <gtest/gtest.h>

#include <string>

#include "chemistry_support.hpp"
#include "chem/boron_group.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace boron_group_test {

using testing::degrees_between;
using testing::molecule_of;
using testing::tetrahedral_degrees;

struct Kind {
    Group group;
    double substituent_length;
};
const Kind kinds[] = {{Group::BH3, 1.18}, {Group::BF3, 1.46}};

const Vec3 sites[] = {{0.0, 0.0, 0.0}, {1.25, -0.5, 2.0}, {-30.0, 12.5, 4.75}};

// Bonds of the lengths the tables give, along axes and in general position.
const Vec3 bonds[] = {
    {0.0, 0.0, 1.54}, {-2.0, 0.0, 0.0}, {0.0, 1.58, 0.0}, {1.2, -1.1, 0.9}, {-0.8, -0.6, -1.5}, {0.01, 1.92, -0.3},
};

// The templates' site-to-boron offset.
const Vec3 template_axis = {0.5498591661453247, 0.7763000279664993, 1.348151795566082};

// The boron and its three boron-to-substituent vectors.
struct Built {
    Vec3 boron;
    Vec3 offsets[3];
};

Built built(const Molecule& molecule, Group group, Vec3 site_to_boron) {
    const Refusable<BoronGroup> refusable = build_boron_group(position(molecule, 1), site_to_boron, group);
    EXPECT_FALSE(refusable.refused());
    const BoronGroup group_built = refusable.refused() ? BoronGroup{} : refusable.value();
    Built result{group_built.boron, {}};
    for (int k = 0; k < 3; ++k) result.offsets[k] = group_built.substituents[k] - group_built.boron;
    return result;
}

void expect_group(const Built& state, Vec3 site, Vec3 bond, double substituent_length) {
    const Vec3 boron = site + bond;
    EXPECT_EQ(state.boron.x, boron.x);
    EXPECT_EQ(state.boron.y, boron.y);
    EXPECT_EQ(state.boron.z, boron.z);
    const Vec3* substituents = state.offsets;
    Vec3 sum;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("substituent " + std::to_string(k + 1));
        ASSERT_TRUE(is_finite(substituents[k]));
        EXPECT_NEAR(length(substituents[k]), substituent_length, 1e-6);
        EXPECT_NEAR(degrees_between(substituents[k], site - boron), tetrahedral_degrees, 1e-4);
        EXPECT_NEAR(degrees_between(substituents[k], substituents[(k + 1) % 3]), tetrahedral_degrees, 1e-4);
        sum = sum + substituents[k];
    }
    const Vec3 along = unit(bond) * substituent_length;
    EXPECT_NEAR(sum.x, along.x, 1e-6);
    EXPECT_NEAR(sum.y, along.y, 1e-6);
    EXPECT_NEAR(sum.z, along.z, 1e-6);
}

TEST(BoronGroup, SubstituentsAroundTheBond) {
    for (const Kind& kind : kinds) {
        for (const Vec3 site : sites) {
            // The site is atom 1; a neighbour elsewhere changes nothing.
            const Molecule molecule = molecule_of({{"N", site}, {"C", site + Vec3{-1.47, 0.0, 0.0}}});
            for (const Vec3 bond : bonds) {
                SCOPED_TRACE(std::string(name_of(kind.group)) + " bond (" + std::to_string(bond.x) + ", " +
                             std::to_string(bond.y) + ", " + std::to_string(bond.z) + ") at site x " +
                             std::to_string(site.x));
                expect_group(built(molecule, kind.group, bond), site, bond, kind.substituent_length);
            }
        }
    }
}

// A bond along the template's own boron direction or against it, from a
// site at the origin: the rotation axis vanishes exactly, and the group is
// still complete.
TEST(BoronGroup, BondAlongTheTemplateAxis) {
    const Molecule molecule = molecule_of({{"N", {0.0, 0.0, 0.0}}});
    for (const Kind& kind : kinds) {
        for (const double k : {1.0, 2.0, -1.0, -2.0, 0.5}) {
            SCOPED_TRACE(std::string(name_of(kind.group)) + " along the template axis times " + std::to_string(k));
            const Vec3 bond = template_axis * k;
            expect_group(built(molecule, kind.group, bond), {0.0, 0.0, 0.0}, bond, kind.substituent_length);
        }
    }
}

// The substituent vectors are relative to the boron: a longer bond in the
// same direction moves the boron and leaves them as they were.
TEST(BoronGroup, BondLengthMovesOnlyTheBoron) {
    const Molecule molecule = molecule_of({{"O", {0.4, -1.2, 0.7}}});
    for (const Kind& kind : kinds) {
        for (const Vec3 bond : bonds) {
            const Built once = built(molecule, kind.group, bond);
            const Built twice = built(molecule, kind.group, bond * 2.0);
            EXPECT_NEAR(length(twice.boron - once.boron), length(bond), 1e-12);
            const Vec3* a = once.offsets;
            const Vec3* b = twice.offsets;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[k].x, b[k].x, 1e-9);
                EXPECT_NEAR(a[k].y, b[k].y, 1e-9);
                EXPECT_NEAR(a[k].z, b[k].z, 1e-9);
            }
        }
    }
}

// Whole runs: only a group that is added gets its substituents, and only
// the exact texts "BH3" and "BF3" name boron groups.
TEST(BoronGroup, OnlyAddedBoronGroupsAreBuilt) {
    testing::DeckSpec deck;
    deck.atoms = {{"C", 0.0, 0.0, -0.529}, {"O", 0.0, 0.0, 0.676}, {"H", 0.0, 0.935, -1.116},
                  {"H", 0.0, -0.935, -1.116}};
    deck.site_atom = 2;
    struct Case {
        int mode, removal;
        const char* group;
        std::size_t atoms;  // in the geometry written, as the coordinate block lists them
    };
    const Case cases[] = {
        {0, 0, "BH3", 8}, {0, 0, "BF3", 8}, {0, 0, "H", 5},  {0, 0, "Li", 5},
        {2, 1, "BF3", 7}, {1, 1, "BF3", 3}, {1, 1, "bf3", 3}, {1, 1, "BH3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " in run mode " + std::to_string(c.mode));
        deck.run_mode = c.mode;
        deck.removal_atom = c.removal;
        deck.site_atom = c.mode == 1 ? 1 : 2;
        deck.group = c.group;
        const RunResult result = testing::run_deck(deck);
        ASSERT_EQ(result.files.count("job.com"), 1u);
        const testing::Built built = testing::build_deck(deck);
        ASSERT_FALSE(built.refusal);
        EXPECT_EQ(built.atoms.size(), c.atoms);
        std::size_t borons = 0;
        for (const testing::BuiltAtom& atom : built.atoms) borons += atom.symbol == "B" ? 1 : 0;
        EXPECT_EQ(borons, c.atoms == 8 || c.atoms == 7 ? 1u : 0u);
    }
}

}  // namespace boron_group_test
}  // namespace adductprep
