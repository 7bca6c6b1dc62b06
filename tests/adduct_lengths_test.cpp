// Site-to-added-atom lengths, checked against the other tables and against
// measured structures rather than copied: which of the bonds the program
// builds its own neighbour search would not see, the keys the groups must
// share, the keys the valence check never lets through, and a few lengths
// compared with experiment.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chem/adduct_lengths.hpp"
#include "chem/bond_limits.hpp"
#include "chem/neighbours.hpp"
#include "chem/refusal.hpp"

namespace adductprep {
namespace adduct_lengths_test {

constexpr Group groups[] = {Group::H, Group::Li, Group::BH3, Group::BF3};
static_assert(std::size(groups) == std::size(group_names));
static_assert(std::size(element_symbols) + 1 == element_count);  // every element but `other` has a symbol

// Counts a little beyond any key the tables could hold, so a key outside the
// range the placement rules know would show up as well.
constexpr std::int32_t heavy_range = 6;
constexpr std::int32_t hydrogen_range = 5;

// The element of the atom that bonds the group to the site. Lithium is not
// one of the elements the tables know.
Element bonding_element(Group group) {
    switch (group) {
        case Group::H: return Element::H;
        case Group::BH3:
        case Group::BF3: return Element::B;
        default: return Element::other;
    }
}

std::string element_name(Element e) {
    return e == Element::other ? std::string("other") : std::string(element_symbols[index(e)]);
}

struct Key {
    Group group;
    Element site;
    std::int32_t heavy, hydrogens;
    double length;
};

// Every key some table serves, by brute force over the counts.
std::vector<Key> served_keys() {
    std::vector<Key> keys;
    for (const Group group : groups) {
        for (std::size_t e = 0; e < element_count; ++e) {
            for (std::int32_t heavy = 0; heavy <= heavy_range; ++heavy) {
                for (std::int32_t hydrogens = 0; hydrogens <= hydrogen_range; ++hydrogens) {
                    const Element site = static_cast<Element>(e);
                    if (const auto length = adduct_bond_length(group, site, heavy, hydrogens)) {
                        keys.push_back({group, site, heavy, hydrogens, *length});
                    }
                }
            }
        }
    }
    return keys;
}

// The bond the program builds between site and added atom is one its own
// neighbour search would count (length at most the pair's limit), with the
// exceptions listed here. These adducts, written out and read back, would not
// show the new bond:
//   B-C  2.00 against a limit of 1.72 (C sites of BH3 and BF3)
//   B-S  1.89 against 1.6
//   B-Cl 2.00 against 1.7
//   B-B  2.11 against 1.8
// Lithium has no limit at all, so no Li bond is ever recognised; that is
// checked on its own below. A new exception, or a listed one that goes away
// (a length or a limit changed), fails here and must be reasoned about.
// B-H on a boron site is exactly at its limit, 1.2 against 1.2.
TEST(AdductLengths, BondsTheNeighbourSearchWouldNotSee) {
    const std::set<std::pair<Group, Element>> known = {
        {Group::BH3, Element::C}, {Group::BH3, Element::S}, {Group::BH3, Element::Cl}, {Group::BH3, Element::B},
        {Group::BF3, Element::C}, {Group::BF3, Element::S}, {Group::BF3, Element::Cl}, {Group::BF3, Element::B},
    };
    std::set<std::pair<Group, Element>> found;
    for (const Key& key : served_keys()) {
        if (key.group == Group::Li) continue;
        const std::optional<double> limit = bond_limit(key.site, bonding_element(key.group));
        ASSERT_TRUE(limit) << name_of(key.group) << " on " << element_name(key.site);
        if (key.length > *limit) found.insert({key.group, key.site});
    }
    for (const auto& [group, site] : found) {
        EXPECT_TRUE(known.count({group, site})) << "new unrecognised bond: " << name_of(group) << " on "
                                                << element_name(site);
    }
    for (const auto& [group, site] : known) {
        EXPECT_TRUE(found.count({group, site})) << "listed bond now recognised: " << name_of(group) << " on "
                                                << element_name(site);
    }
}

// Lithium is outside the bond table: no site element has a limit with it, so
// a lithium cation is never found as a neighbour. Adding lithium to the table
// would change which atoms count as bonded in every molecule holding one.
TEST(AdductLengths, LithiumHasNoBondLimits) {
    for (std::size_t e = 0; e < element_count; ++e) {
        EXPECT_FALSE(bond_limit(static_cast<Element>(e), element_of("Li"))) << element_name(static_cast<Element>(e));
    }
}

using KeySet = std::set<std::tuple<Element, std::int32_t, std::int32_t>>;

KeySet keys_served(Group group) {
    KeySet keys;
    for (const Key& key : served_keys()) {
        if (key.group == group) keys.insert({key.site, key.heavy, key.hydrogens});
    }
    return keys;
}

// The keys `first` serves and `second` does not.
KeySet only_in(const KeySet& first, const KeySet& second) {
    KeySet keys;
    for (const auto& key : first) {
        if (!second.count(key)) keys.insert(key);
    }
    return keys;
}

// BH3 and BF3 both bond through a boron that becomes four-coordinate: the
// same length for every site and the same sites, but for one phosphorus key
// only BF3 serves. The proton and the boranes serve the same keys; lithium
// differs from them at phosphorus alone. Any other difference is new.
TEST(AdductLengths, GroupsAgreeWhereTheChemistryDoes) {
    for (const Key& key : served_keys()) {
        if (key.group != Group::BH3) continue;
        const auto bf3 = adduct_bond_length(Group::BF3, key.site, key.heavy, key.hydrogens);
        ASSERT_TRUE(bf3) << element_name(key.site) << " " << key.heavy << "," << key.hydrogens;
        EXPECT_EQ(*bf3, key.length) << element_name(key.site);
    }
    const KeySet h = keys_served(Group::H), li = keys_served(Group::Li);
    const KeySet bh3 = keys_served(Group::BH3), bf3 = keys_served(Group::BF3);
    EXPECT_EQ(only_in(bf3, bh3), (KeySet{{Element::P, 1, 1}}));
    EXPECT_EQ(only_in(bh3, bf3), KeySet{});
    EXPECT_EQ(h, bh3);
    EXPECT_EQ(only_in(li, h), (KeySet{{Element::P, 1, 1}}));
    EXPECT_EQ(only_in(h, li), (KeySet{{Element::P, 1, 2}, {Element::P, 2, 1}, {Element::P, 3, 0}}));
}

// On the heteroatom sites lithium and boron sit a fixed step further out
// than a proton (0.93 and 0.58 Angstrom, about the differences of the
// covalent radii): a single mistyped entry breaks the step.
TEST(AdductLengths, LithiumAndBoronOneStepBeyondTheProton) {
    struct Step {
        Group group;
        double beyond_proton;
    };
    const Step steps[] = {{Group::Li, 0.93}, {Group::BH3, 0.58}, {Group::BF3, 0.58}};
    for (const Step& step : steps) {
        for (const Element site : {Element::O, Element::N, Element::S, Element::P}) {
            SCOPED_TRACE(std::string(name_of(step.group)) + " on " + element_name(site));
            // (2, 0) is served by every table for these four elements.
            const auto proton = adduct_bond_length(Group::H, site, 2, 0);
            const auto group = adduct_bond_length(step.group, site, 2, 0);
            ASSERT_TRUE(proton && group);
            EXPECT_NEAR(*group - *proton, step.beyond_proton, 1e-12);
        }
    }
}

// Every key a table serves must be one the placement can reach: at least one
// heavy neighbour (a site without one is refused before any table is read)
// and counts the valence check lets through. One key is known to be served
// but unreachable: sulfur with four heavy neighbours, which the valence check
// refuses as it refuses every site with four.
TEST(AdductLengths, ServedKeysPassTheValenceCheck) {
    KeySet unreachable;
    for (const Key& key : served_keys()) {
        EXPECT_GE(key.heavy, 1) << element_name(key.site);
        if (check_valence(key.heavy, key.hydrogens)) unreachable.insert({key.site, key.heavy, key.hydrogens});
    }
    EXPECT_EQ(unreachable, (KeySet{{Element::S, 4, 0}}));
}

// Lengths against measured structures of the species the program builds or
// their closest relatives (gas-phase and crystal structures as collected in
// standard reference tables of bond lengths; ranges span the usual
// compounds). The tables round to a few hundredths and the built geometry is
// a starting point, so a length may lie up to 0.05 Angstrom outside the range.
TEST(AdductLengths, CloseToMeasuredBonds) {
    struct Measured {
        Group group;
        Element site;
        std::int32_t heavy, hydrogens;  // a key the table serves
        double low, high;               // Angstrom
        const char* species;
    };
    const Measured measured[] = {
        {Group::H, Element::O, 1, 1, 0.96, 0.98, "O-H in H3O+ and protonated alcohols"},
        {Group::H, Element::N, 3, 0, 1.01, 1.03, "N-H in NH4+ and trialkylammonium"},
        {Group::H, Element::S, 2, 0, 1.33, 1.35, "S-H in H2S and sulfonium ions"},
        {Group::BH3, Element::N, 3, 0, 1.58, 1.66, "N-B in amine-boranes (H3N-BH3 to Me3N-BH3)"},
        {Group::BF3, Element::N, 3, 0, 1.58, 1.68, "N-B in amine-BF3 adducts"},
        {Group::BH3, Element::P, 3, 0, 1.89, 1.94, "P-B in Me3P-BH3"},
        {Group::Li, Element::O, 2, 0, 1.85, 1.98, "Li-O in Li+ solvated by water and ethers"},
    };
    constexpr double slack = 0.05;
    for (const Measured& m : measured) {
        SCOPED_TRACE(m.species);
        const auto length = adduct_bond_length(m.group, m.site, m.heavy, m.hydrogens);
        ASSERT_TRUE(length);
        EXPECT_GE(*length, m.low - slack);
        EXPECT_LE(*length, m.high + slack);
    }
}

}  // namespace adduct_lengths_test
}  // namespace adductprep
