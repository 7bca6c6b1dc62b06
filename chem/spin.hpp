#pragma once
// The spin multiplicity a job file needs: a quantum-chemistry program
// refuses a singlet with an odd number of electrons (nitric oxide, NO2,
// nitroxide radicals), so every written species is a doublet when its
// electron count is odd and a singlet otherwise.
#include <cstdint>
#include <optional>
#include <string_view>

#include "chem/outcome.hpp"

namespace adductprep {

// The atomic number of an element symbol of one or two letters, letter case
// ignored and blanks around it dropped ("CL", "cl" and "Cl" are chlorine);
// nothing for a text that names no element.
std::optional<std::int32_t> atomic_number(std::string_view symbol);

// 2 when the atoms written for `geometry` (the molecule less the removed
// hydrogen, then the added atoms) hold an odd number of electrons after its
// charge, else 1; 1 as well when a symbol names no element, since the count
// is then unknown.
std::int32_t spin_multiplicity(const Outcome& geometry);

}  // namespace adductprep
