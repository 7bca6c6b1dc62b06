#pragma once
// Where the atom that bonds the group to the site goes: a direction from the
// site's coordination, ranked by electronegativity where several are open,
// times the tabulated bond length. Some coordinations also move the site's
// hydrogens to make room.
#include <cstdint>
#include <vector>

#include "chem/molecule.hpp"
#include "chem/neighbours.hpp"
#include "chem/refusal.hpp"
#include "chem/request.hpp"

namespace adductprep {

struct MovedHydrogen {
    std::int32_t atom = 0;
    Vec3 position;
};

struct Placement {
    Vec3 site_to_added;                  // from the site to the bonding atom of the group
    std::vector<MovedHydrogen> moved;    // ascending atom numbers
};

// The group's bond length for the site's key (site element, heavy and
// hydrogen counts); a key the table does not hold is refused with the
// table's message. An unknown group (nothing is added) consults no table: 0.
Refusable<double> added_bond_length(Group group, const Molecule& molecule, std::int32_t site_atom,
                         const SiteNeighbours& site);

// Checks the valence, then applies the direction rule of the site's
// coordination (heavy neighbours, hydrogens). Refused in this order: the
// valence, a site with two hydrogens and two or more heavy neighbours, a
// failed template turn (two hydrogens), a key without a bond length.
Refusable<Placement> place_added_atom(const Molecule& molecule, std::int32_t site_atom, Group group,
                           const SiteNeighbours& site);

}  // namespace adductprep
