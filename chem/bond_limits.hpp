#pragma once
// Bond-length limits: two atoms count as bonded when their distance is at
// most the limit of their element pair.
#include <optional>

#include "chem/elements.hpp"

namespace adductprep {

// The limit of a pair of elements in Angstrom; nothing for a pair outside
// the table (any element other than H, B, C, N, O, F, Si, P, S and Cl).
std::optional<double> bond_limit(Element first, Element second);

// The largest limit of any pair: atoms farther apart are never bonded.
double longest_bond_limit();

}  // namespace adductprep
