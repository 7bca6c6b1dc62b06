#include "chem/adduct_lengths.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "chem/elements.hpp"

namespace adductprep {

namespace {

using Keys = std::uint32_t;  // one bit for each supported (heavy_count, hydrogen_count)

constexpr int max_heavy = 4;
constexpr int max_hydrogens = 3;

constexpr Keys keys(std::initializer_list<std::pair<int, int>> pairs) {
    Keys set = 0;
    for (const auto& [heavy, hydrogens] : pairs) set |= Keys{1} << (heavy * (max_hydrogens + 1) + hydrogens);
    return set;
}

constexpr bool holds(Keys set, std::int32_t heavy, std::int32_t hydrogens) {
    if (heavy < 0 || heavy > max_heavy || hydrogens < 0 || hydrogens > max_hydrogens) return false;
    return (set >> (heavy * (max_hydrogens + 1) + hydrogens)) & 1U;
}

struct AdductTable {
    std::string_view message;
    std::array<double, element_count> length;  // Angstrom; 0 where the site element has no entry
    std::array<Keys, element_count> keys;      // coordinations served, by site element
};

// The coordinations every table serves; phosphorus differs between tables.
constexpr Keys O_keys = keys({{1, 0}, {1, 1}, {2, 0}});
constexpr Keys C_keys = keys({{1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}});
constexpr Keys N_keys = keys({{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}});
constexpr Keys S_keys = keys({{1, 0}, {1, 1}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}});
constexpr Keys Cl_keys = keys({{1, 0}, {2, 0}});
constexpr Keys B_keys = keys({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}});
constexpr Keys Si_keys = keys({{1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}});

// Entries in element order: H, B, C, N, O, F, Si, P, S, Cl, Br, other.
constexpr std::array<Keys, element_count> site_keys(Keys P_keys) {
    return {0, B_keys, C_keys, N_keys, O_keys, 0, Si_keys, P_keys, S_keys, Cl_keys, 0, 0};
}

// Lengths by site element, Angstrom: the added proton's, lithium's and
// boron's distance to the site. They are starting lengths for the geometry
// jobs, one per site element whatever its coordination, rounded to a few
// hundredths; the second job keeps every bond at its built length. Where a
// measured bond exists they lie near it (checked in
// tests/adduct_lengths_test.cpp):
// - proton: O-H 0.96 as in H3O+, N-H 1.0 (1.01-1.03 in NH4+), S-H 1.31
//   (1.34 in H2S), P-H 1.35 (1.42 in PH3); C-H and Si-H 1.1, B-H 1.2 and
//   Cl-H 1.5 are round values for sites that rarely take a proton;
// - lithium and boron on O, N, S and P: the proton's length plus a fixed
//   increment, 0.93 for lithium and 0.58 for boron (about the differences of
//   the covalent radii, Li 1.28 and B 0.84 against H 0.31). That gives Li-O
//   1.89 as in Li+ solvated by water and ethers (1.85-1.98), N-B 1.58 as in
//   amine-boranes (1.58-1.66) and P-B 1.93 as in Me3P-BH3 (1.90-1.93);
// - lithium and boron on C, Cl and Si a round 2.0, on B 2.11; for C, Cl and
//   B sites that is beyond what the neighbour search counts as bonded;
// - BH3 and BF3 alike: both bond through a boron turned four-coordinate.
constexpr AdductTable xh_table = {
    "check library XHdistance",
    {0, 1.2, 1.1, 1.0, 0.96, 0, 1.1, 1.35, 1.31, 1.5, 0, 0},
    site_keys(keys({{1, 2}, {2, 0}, {2, 1}, {3, 0}})),
};
constexpr AdductTable xli_table = {
    "check library XLIdistance",
    {0, 2.11, 2.0, 1.93, 1.89, 0, 2.0, 2.28, 2.24, 2.0, 0, 0},
    site_keys(keys({{1, 1}, {2, 0}})),
};
constexpr AdductTable xbh3_table = {
    "check library XBH3distance",
    {0, 2.11, 2.0, 1.58, 1.54, 0, 2.0, 1.93, 1.89, 2.0, 0, 0},
    site_keys(keys({{1, 2}, {2, 0}, {2, 1}, {3, 0}})),
};
constexpr AdductTable xbf3_table = {
    "check library XBF3distance",
    {0, 2.11, 2.0, 1.58, 1.54, 0, 2.0, 1.93, 1.89, 2.0, 0, 0},
    site_keys(keys({{1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}})),
};

constexpr int key_count(const AdductTable& table) {
    int n = 0;
    for (std::size_t e = 0; e < element_count; ++e) {
        if (table.length[e] > 0) n += std::popcount(table.keys[e]);
    }
    return n;
}
// A site element has a length exactly where it has keys.
constexpr bool lengths_match_keys(const AdductTable& table) {
    for (std::size_t e = 0; e < element_count; ++e) {
        if ((table.length[e] > 0) != (table.keys[e] != 0)) return false;
    }
    return true;
}
static_assert(lengths_match_keys(xh_table) && lengths_match_keys(xli_table));
static_assert(lengths_match_keys(xbh3_table) && lengths_match_keys(xbf3_table));
// Both boron groups bond through the same four-coordinate boron.
static_assert(xbh3_table.length == xbf3_table.length);
static_assert(key_count(xh_table) == 45 && key_count(xbh3_table) == 45);
static_assert(key_count(xbf3_table) == 46 && key_count(xli_table) == 43);

constexpr const AdductTable* table_of(Group group) {
    switch (group) {
        case Group::H: return &xh_table;
        case Group::Li: return &xli_table;
        case Group::BH3: return &xbh3_table;
        case Group::BF3: return &xbf3_table;
        case Group::unknown: break;
    }
    return nullptr;
}

}  // namespace

std::optional<double> adduct_bond_length(Group group, Element site, std::int32_t heavy_count,
                                         std::int32_t hydrogen_count) {
    const AdductTable* table = table_of(group);
    if (table == nullptr) return std::nullopt;
    const std::size_t e = index(site);
    if (!holds(table->keys[e], heavy_count, hydrogen_count) || table->length[e] <= 0) return std::nullopt;
    return table->length[e];
}

std::string_view missing_length_message(Group group) {
    const AdductTable* table = table_of(group);
    return table == nullptr ? std::string_view{} : table->message;
}

}  // namespace adductprep
