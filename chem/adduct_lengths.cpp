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

// Lengths by site element, Angstrom; the added proton's, lithium's and
// boron's distance to the site.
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
