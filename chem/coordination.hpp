#pragma once
// Which atoms of the base the acid's bonding atom is bonded to once a
// geometry has relaxed: one atom for an acid on its site, two or more for
// a chelate (Li+ between two ether oxygens).
#include <cstdint>
#include <optional>
#include <vector>

#include "chem/elements.hpp"
#include "chem/outcome.hpp"

namespace adductprep {

// The longest distance at which Li+ counts as bound to a donor atom of the
// element, Angstrom; nothing for an element Li+ does not bind. The lithium
// cation is not in the covalent bond table, and its contacts are longer and
// softer than a covalent bond.
std::optional<double> lithium_contact_limit(Element donor);

// The heavy atoms of the molecule (input numbers, ascending; the removed
// hydrogen left out) bound to the acid's bonding atom (the first added
// atom): for Li those within `lithium_contact_limit` that have a lone pair left (not
// the sulfur of a sulfone between two bound oxygens), for H and B those
// within `reach` (a dative bond is longer than the covalent bond of the
// same pair, so the caller gives the reach from the built bond). Empty when
// nothing was added.
std::vector<std::int32_t> acid_coordination(const Outcome& geometry, double reach);

}  // namespace adductprep
