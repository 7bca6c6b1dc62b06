#include "chem/bond_limits.hpp"

#include <array>


namespace adductprep {

namespace {

using Row = std::array<double, bonded_element_count>;

// Largest bonded distance for each element pair, Angstrom; rows and columns
// H, B, C, N, O, F, Si, P, S, Cl (the first ten elements of `Element`, in
// that order). Symmetric. Each limit lies some 0.1 to 0.4 above the usual
// single-bond length of the pair in experimental structures, as collected in
// standard tables of bond lengths (C-H 1.09 -> 1.2, C-C 1.54 -> 1.66),
// generous enough for strained and elongated bonds and short of the nearest
// non-bonded contacts (two hydrogens on one carbon are 1.78 apart, so H-H
// stops at 0.9). P-H is 1.5, as for O-H and S-H: real P-H bonds are
// 1.41-1.44 (1.42 in phosphine), so a lower limit would leave a phosphine's
// hydrogens unbonded. Some of the bonds the program itself builds lie beyond their
// limit (B-C, B-S, B-Cl, B-B); tests/adduct_lengths_test.cpp lists them.
constexpr std::array<Row, bonded_element_count> bond_limit_table = {{
    //  H     B     C     N     O     F     Si    P     S     Cl
    {0.9, 1.2, 1.2, 1.3, 1.5, 1.4, 1.6, 1.5, 1.5, 1.6},          // H
    {1.2, 1.8, 1.72, 1.8, 1.7, 1.5, 2.1, 2.04, 1.6, 1.7},        // B
    {1.2, 1.72, 1.66, 1.56, 1.52, 1.44, 2.1, 1.95, 1.94, 1.85},  // C
    {1.3, 1.8, 1.56, 1.7, 1.45, 1.4, 2.04, 1.8, 1.8, 1.9},       // N
    {1.5, 1.7, 1.52, 1.45, 1.8, 1.4, 2.2, 1.8, 1.9, 2.0},        // O
    {1.4, 1.5, 1.44, 1.4, 1.4, 1.9, 2.2, 1.9, 2.0, 2.1},         // F
    {1.6, 2.1, 2.1, 2.04, 2.2, 2.2, 2.3, 2.3, 2.25, 2.4},        // Si
    {1.5, 2.04, 1.95, 1.8, 1.8, 1.9, 2.3, 2.3, 2.1, 2.3},        // P
    {1.5, 1.6, 1.94, 1.8, 1.9, 2.0, 2.25, 2.1, 2.1, 2.2},        // S
    {1.6, 1.7, 1.85, 1.9, 2.0, 2.1, 2.4, 2.3, 2.2, 2.3},         // Cl
}};

constexpr bool symmetric() {
    for (std::size_t i = 0; i < bonded_element_count; ++i) {
        for (std::size_t j = 0; j < bonded_element_count; ++j) {
            if (bond_limit_table[i][j] != bond_limit_table[j][i]) return false;
        }
    }
    return true;
}
constexpr bool positive() {
    for (const Row& row : bond_limit_table) {
        for (const double limit : row) {
            if (!(limit > 0.0)) return false;
        }
    }
    return true;
}
static_assert(symmetric());
static_assert(positive());  // 0 would mean "never bonded", which is what a missing pair gets
static_assert(index(Element::Cl) + 1 == bonded_element_count);

}  // namespace

std::optional<double> bond_limit(Element first, Element second) {
    const std::size_t i = index(first);
    const std::size_t j = index(second);
    if (i < bonded_element_count && j < bonded_element_count) return bond_limit_table[i][j];
    return std::nullopt;
}

}  // namespace adductprep
