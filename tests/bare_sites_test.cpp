// Sites with hydrogens but no heavy neighbour (ammonia, water, hydrogen
// sulfide, phosphine, HCl) under the bare-sites option: the lowest-numbered
// hydrogen stands in for the heavy neighbour, so the site takes the rule and
// the table key of one heavy neighbour and one hydrogen fewer. Expected
// geometries follow from that rule: ammonia and phosphine the two-hydrogen
// places (tetrahedral about the stand-in), water and hydrogen sulfide the
// outward bisector, HCl the axis beyond the chlorine; lengths from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/build.hpp"
#include "chemistry_support.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace bare_sites_test {

using testing::degrees_between;
using testing::expect_atom;
using testing::expect_boron_group;
using testing::Built;
using testing::tetrahedral_degrees;

// The molecules of the bare_site_* fixtures, as their decks hold them.
const std::vector<testing::AtomLine> ammonia = {{"N", 0.0, 0.0, 0.0},
                                                {"H", 0.937530, 0.0, -0.381028},
                                                {"H", -0.468765, 0.811924, -0.381028},
                                                {"H", -0.468765, -0.811924, -0.381028}};
const std::vector<testing::AtomLine> water = {
    {"O", 0.0, 0.0, 0.0}, {"H", 0.756690, 0.585892, 0.0}, {"H", -0.756690, 0.585892, 0.0}};
const std::vector<testing::AtomLine> hydrogen_sulfide = {
    {"S", 0.0, 0.0, 0.0}, {"H", 0.961847, 0.927225, 0.0}, {"H", -0.961847, 0.927225, 0.0}};
const std::vector<testing::AtomLine> hydrogen_chloride = {{"H", 0.0, 0.0, 0.0}, {"Cl", 0.0, 0.0, 1.275}};
// P-H 1.420 as in the gas, H-P-H 93.3 degrees; within the P-H limit of 1.5.
const std::vector<testing::AtomLine> phosphine = {{"P", 0.0, 0.0, 0.0},
                                                  {"H", 1.192329, 0.0, -0.771202},
                                                  {"H", -0.596164, 1.032587, -0.771202},
                                                  {"H", -0.596164, -1.032587, -0.771202}};
// P-H 1.39, squeezed.
const std::vector<testing::AtomLine> squeezed_phosphine = {{"P", 0.0, 0.0, 0.0},
                                                           {"H", 1.167139, 0.0, -0.754909},
                                                           {"H", -0.583569, 1.010772, -0.754909},
                                                           {"H", -0.583569, -1.010772, -0.754909}};

Vec3 at(const testing::AtomLine& a) { return {a.x, a.y, a.z}; }

enum class Shape { tetrahedral, bisector, axial };

struct SmallBase {
    const char* name;
    const std::vector<testing::AtomLine>* atoms;
    int site;
    Shape shape;
    double lengths[4];  // H, Li, BH3, BF3 for the key (1, hydrogens - 1); 0: not in the table
};

const SmallBase molecules[] = {
    {"ammonia", &ammonia, 1, Shape::tetrahedral, {1.0, 1.93, 1.58, 1.58}},                 // N (1, 2)
    {"water", &water, 1, Shape::bisector, {0.96, 1.89, 1.54, 1.54}},                        // O (1, 1)
    {"hydrogen sulfide", &hydrogen_sulfide, 1, Shape::bisector, {1.31, 2.24, 1.89, 1.89}},  // S (1, 1)
    {"hydrogen chloride", &hydrogen_chloride, 2, Shape::axial, {1.5, 2.0, 2.0, 2.0}},       // Cl (1, 0)
    {"squeezed phosphine", &squeezed_phosphine, 1, Shape::tetrahedral, {1.35, 0.0, 1.93, 1.93}},  // P (1, 2)
    {"phosphine", &phosphine, 1, Shape::tetrahedral, {1.35, 0.0, 1.93, 1.93}},                     // P (1, 2)
};

const char* const groups[] = {"H", "Li", "BH3", "BF3"};

RunResult run_bare(const testing::DeckSpec& deck, bool bare_sites = true) {
    RunOptions options;
    options.bare_sites = bare_sites;
    return run_on_text(testing::deck_text(deck), "/home/chemist", options);
}

// Where the group's bonding atom must go, by the rule of the site's shape;
// for the tetrahedral shape also the two moved hydrogens' rows.
void expect_placement(const SmallBase& m, const Built& built, std::size_t bonding_row, double length_) {
    const std::vector<testing::AtomLine>& atoms = *m.atoms;
    const Vec3 site = at(atoms[static_cast<std::size_t>(m.site - 1)]);
    const Vec3 bond = built.atoms.at(bonding_row - 1).at - site;
    EXPECT_NEAR(length(bond), length_, 1e-6);
    switch (m.shape) {
        case Shape::axial: {  // beyond the site, away from the stand-in hydrogen
            const Vec3 away = unit(site - at(atoms[0]));
            EXPECT_NEAR(degrees_between(bond, away), 0.0, 1e-4);
            break;
        }
        case Shape::bisector: {  // the outward bisector of the two O-H (S-H) bonds
            const Vec3 outward = (Vec3{} - unit(at(atoms[1]) - site)) - unit(at(atoms[2]) - site);
            EXPECT_NEAR(degrees_between(bond, outward), 0.0, 1e-4);
            // The hydrogens stay where they were.
            expect_atom(built, 2, "H", at(atoms[1]));
            expect_atom(built, 3, "H", at(atoms[2]));
            break;
        }
        case Shape::tetrahedral: {  // stand-in, two moved hydrogens and the group
            expect_atom(built, 2, "H", at(atoms[1]));  // the stand-in stays
            const Vec3 around[] = {built.atoms.at(1).at - site, built.atoms.at(2).at - site, built.atoms.at(3).at - site,
                                   bond};
            EXPECT_NEAR(length(around[1]), 1.07, 1e-6);  // the two-hydrogen places' length
            EXPECT_NEAR(length(around[2]), 1.07, 1e-6);
            for (std::size_t i = 0; i < 4; ++i) {
                for (std::size_t j = i + 1; j < 4; ++j) {
                    EXPECT_NEAR(degrees_between(around[i], around[j]), tetrahedral_degrees, 1e-4) << i << "-" << j;
                }
            }
            break;
        }
    }
}

TEST(BareSites, EveryGroupOnEverySmallBase) {
    for (const SmallBase& m : molecules) {
        for (std::size_t g = 0; g < 4; ++g) {
            SCOPED_TRACE(std::string(m.name) + " + " + groups[g]);
            testing::DeckSpec deck;
            deck.atoms = *m.atoms;
            deck.site_atom = m.site;
            deck.group = groups[g];
            const Built built = testing::build_deck(testing::deck_text(deck), true);
            if (m.lengths[g] == 0.0) {  // phosphine's P (1, 2) has no lithium length
                EXPECT_EQ(testing::refusal_text(built), " check library XLIdistanceP            1           2\n");
                EXPECT_TRUE(built.atoms.empty());
                continue;
            }
            ASSERT_FALSE(built.refusal);
            ASSERT_TRUE(built.notes.empty());
            const bool boron = g >= 2;
            ASSERT_EQ(built.atoms.size(), m.atoms->size() + (boron ? 4 : 1));
            testing::expect_charge(built, boron ? 0 : 1, 1);
            expect_placement(m, built, m.atoms->size() + 1, m.lengths[g]);
            if (boron) {
                const Vec3 site = at((*m.atoms)[static_cast<std::size_t>(m.site - 1)]);
                expect_boron_group(built, site, m.lengths[g], g == 2 ? "H" : "F", g == 2 ? 1.18 : 1.46);
            }
        }
    }
}

// Run mode 1: the anion (amide, hydroxide, hydrosulfide, chloride,
// phosphide), one hydrogen fewer and nothing moved.
TEST(BareSites, TheAnions) {
    for (const SmallBase& m : molecules) {
        SCOPED_TRACE(m.name);
        testing::DeckSpec deck;
        deck.atoms = *m.atoms;
        deck.run_mode = 1;
        deck.site_atom = deck.removal_atom = m.site;
        const Built built = testing::build_deck(testing::deck_text(deck), true);
        ASSERT_FALSE(built.refusal);
        ASSERT_TRUE(built.notes.empty());
        testing::expect_charge(built, -1, 1);
        ASSERT_EQ(built.atoms.size(), m.atoms->size() - 1);
        std::size_t kept = 0;
        for (const testing::AtomLine& a : *m.atoms) {
            for (const testing::BuiltAtom& written : built.atoms) {
                if (written.symbol == a.symbol && length(written.at - at(a)) < 1e-6) {
                    ++kept;
                    break;
                }
            }
        }
        EXPECT_EQ(kept, m.atoms->size() - 1);
    }
}

// Without the option every one of them stops as before, and with it a lone
// atom (no hydrogen to stand in) stops all the same.
TEST(BareSites, OffByDefaultAndNoStandInForALoneAtom) {
    const std::string message = " something is wrong - can not find heavyatoms connected to the one to add\n";
    for (const SmallBase& m : molecules) {
        SCOPED_TRACE(m.name);
        testing::DeckSpec deck;
        deck.atoms = *m.atoms;
        deck.site_atom = m.site;
        const RunResult result = run_bare(deck, false);
        EXPECT_EQ(result.out, message);
        EXPECT_TRUE(result.files.empty());
    }
    testing::DeckSpec lone;
    lone.atoms = {{"O", 0.0, 0.0, 0.0}};
    const RunResult result = run_bare(lone);
    EXPECT_EQ(result.out, message);
    EXPECT_TRUE(result.files.empty());
}

// What the chemistry reports for ammonia + H+: the key (1, 2) of the N table
// and the two-hydrogen rule, which moves the two real hydrogens (3 and 4)
// and leaves the stand-in; one heavy neighbour, so no refusal for want of a
// free position.
TEST(BareSites, AmmoniaCountsTheStandInAsItsHeavyNeighbour) {
    Molecule molecule;
    for (const testing::AtomLine& a : ammonia) {
        const Symbol symbol = {a.symbol[0], a.symbol.size() > 1 ? a.symbol[1] : ' '};
        add_atom(molecule, symbol, at(a));
    }
    Request request;
    request.site_atom = 1;
    request.group = Group::H;
    request.bare_sites = true;
    const Outcome outcome = build_geometry(molecule, request);
    ASSERT_FALSE(refused(outcome));
    EXPECT_EQ(outcome.site.heavy_count, 1);
    EXPECT_EQ(outcome.site.hydrogen_count, 2);
    EXPECT_EQ(outcome.site.bond_length, 1.0);
    EXPECT_EQ(outcome.moved_hydrogens, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(outcome.charge, 1);
}

// The fixtures, byte for byte, with a check of each from the rule.
using testing::BuiltFixture;

const BuiltFixture fixtures[] = {
    // NH4+: the proton 1.0 from N, tetrahedral with the stand-in and the
    // two moved hydrogens (checked in full above).
    {"bare_site_ammonia_h",
     [](const Built& built) {
         testing::expect_charge(built, 1, 1);
         expect_placement(molecules[0], built, 5, 1.0);
     }},
    {"bare_site_ammonia_bf3",
     [](const Built& built) {
         testing::expect_charge(built, 0, 1);
         expect_placement(molecules[0], built, 5, 1.58);
         expect_boron_group(built, {}, 1.58, "F", 1.46);
     }},
    // Water's hydrogens lie at +-x, +y from O: the bisector points to -y.
    {"bare_site_water_h", [](const Built& built) { expect_atom(built, 4, "H", {0.0, -0.96, 0.0}); }},
    {"bare_site_water_li", [](const Built& built) { expect_atom(built, 4, "Li", {0.0, -1.89, 0.0}); }},
    {"bare_site_water_bh3",
     [](const Built& built) {
         expect_atom(built, 4, "B", {0.0, -1.54, 0.0});
         expect_boron_group(built, {}, 1.54, "H", 1.18);
     }},
    {"bare_site_hydrogen_sulfide_li", [](const Built& built) { expect_atom(built, 4, "Li", {0.0, -2.24, 0.0}); }},
    // HCl along +z with H at the origin: beyond the chlorine.
    {"bare_site_hcl_h", [](const Built& built) { expect_atom(built, 3, "H", {0.0, 0.0, 1.275 + 1.5}); }},
    {"bare_site_hcl_bf3",
     [](const Built& built) {
         expect_atom(built, 3, "B", {0.0, 0.0, 1.275 + 2.0});
         expect_boron_group(built, {0.0, 0.0, 1.275}, 2.0, "F", 1.46);
     }},
    // PH3 at its real P-H length: PH4+, tetrahedral about the stand-in H2.
    {"bare_site_phosphine_h",
     [](const Built& built) {
         testing::expect_charge(built, 1, 1);
         expect_placement(molecules[5], built, 5, 1.35);
     }},
    {"bare_site_phosphine_short_bh3",
     [](const Built& built) {
         expect_placement(molecules[4], built, 5, 1.93);
         expect_boron_group(built, {}, 1.93, "H", 1.18);
     }},
    // The anions. The hydrogen nearest the site scores highest (only the
    // site's electronegativity counts) and leaves; a tie takes the
    // lower-numbered one. Water's two hydrogens tie: H2 leaves. In ammonia
    // the deck's 6 decimals put H2 1e-6 A farther than H3 and H4, which tie
    // (squared distances 1.0241448 and 1.0241435): H3 leaves.
    {"bare_site_ammonia_amide",
     [](const Built& built) {
         testing::expect_charge(built, -1, 1);
         ASSERT_EQ(built.atoms.size(), 3u);
         expect_atom(built, 2, "H", at(ammonia[1]));
         expect_atom(built, 3, "H", at(ammonia[3]));
     }},
    {"bare_site_water_hydroxide",
     [](const Built& built) {
         testing::expect_charge(built, -1, 1);
         ASSERT_EQ(built.atoms.size(), 2u);
         expect_atom(built, 2, "H", at(water[2]));
     }},
    {"bare_site_hydrogen_sulfide_hydrosulfide",
     [](const Built& built) {
         testing::expect_charge(built, -1, 1);
         ASSERT_EQ(built.atoms.size(), 2u);
     }},
    {"bare_site_hcl_chloride",
     [](const Built& built) {
         testing::expect_charge(built, -1, 1);
         ASSERT_EQ(built.atoms.size(), 1u);
         expect_atom(built, 1, "Cl", {0.0, 0.0, 1.275});
     }},
};

// Stops: the squeezed phosphine with lithium (P (1, 2) not in the lithium
// table), and water without the option.
const char* const stops[] = {"bare_site_phosphine_short_li", "water_h_without_bare_sites"};

TEST(BareSites, Fixtures) {
    for (const BuiltFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Built built = testing::check_built_fixture(f.name);
        ASSERT_FALSE(built.atoms.empty());
        f.by_hand(built);
    }
    for (const char* name : stops) {
        SCOPED_TRACE(name);
        const Built built = testing::check_built_fixture(name);
        EXPECT_TRUE(built.atoms.empty());
        EXPECT_TRUE(built.refusal);
    }
}

}  // namespace bare_sites_test
}  // namespace adductprep
