#pragma once
// How many electrons a species holds, and the spin multiplicity that follows.
#include <cstdint>
#include <optional>

#include "chem/outcome.hpp"

namespace adductprep {

// The atomic numbers of the atoms written (the molecule less the removed
// hydrogen, then the added atoms) less the charge; nothing when a symbol
// names no element.
std::optional<std::int64_t> electron_count(const Outcome& geometry);

// 2 (a doublet) for an odd number of electrons, else 1: every even species
// is taken as a closed-shell singlet, and a symbol that names no element
// leaves the count unknown and the multiplicity 1.
std::int32_t multiplicity_of(const Outcome& geometry);

}  // namespace adductprep
