#pragma once
// Site-to-added-atom bond lengths of the four groups, by site element and
// coordination (heavy neighbours, hydrogens).
#include <cstdint>
#include <optional>
#include <string_view>

#include "chem/elements.hpp"
#include "chem/request.hpp"

namespace adductprep {

// The length in Angstrom; nothing for a key the group's table does not hold
// (and for an unknown group).
std::optional<double> adduct_bond_length(Group group, Element site, std::int32_t heavy_count,
                                         std::int32_t hydrogen_count);

// The refusal text of a key the group's table lacks ("check library ...").
std::string_view missing_length_message(Group group);

}  // namespace adductprep
