#pragma once
// How electronegative the surroundings of a point are: the sum over the
// heavy atoms within 10 Angstrom of electronegativity / distance squared.
#include "chem/molecule.hpp"
#include "chem/request.hpp"

namespace adductprep {

double surrounding_electronegativity(const Molecule& molecule, Vec3 point);

// How well a point suits the group, larger preferred: the surroundings'
// electronegativity, negated for the boron groups, which go where the
// surroundings are least electronegative.
double electronegativity_score(const Molecule& molecule, Group group, Vec3 point);

}  // namespace adductprep
