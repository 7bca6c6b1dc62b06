#pragma once
// Where the atom that bonds the group to the site goes: a direction from the
// site's coordination, ranked by electronegativity where several are open,
// times the tabulated bond length.
#include "app/io.hpp"
#include "chem/molecule.hpp"
#include "chem/neighbours.hpp"

namespace adductprep {

// The group's bond length for the site's key (site symbol, heavy_count,
// hydrogen_count); a key the table does not hold ends the run. An unknown
// group (only possible when nothing is added) consults no table: 0.
double added_bond_length(Sink& out, Group group, const Symbol& site, std::int32_t heavy_count,
                         std::int32_t hydrogen_count);

// Electronegativity of the surroundings of a point, negated for the boron
// groups, which go where the surroundings are least electronegative. Larger
// is preferred.
double position_score(const Molecule& molecule, Group group, Vec3 point);

// Runs the valence check and the direction rule for the site's coordination.
// Returns VECTOR3; rules R5 and R7 move the site's hydrogens in CART.
Vec3 place_added_atom(Io& io, Molecule& molecule, std::int32_t site_atom, Group group, const Neighbourhood& site);

}  // namespace adductprep
