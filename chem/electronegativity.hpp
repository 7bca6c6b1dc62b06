#pragma once
// How electronegative the surroundings of a point are: the sum over the
// heavy atoms within 10 Angstrom of electronegativity / distance squared.
#include "chem/molecule.hpp"

namespace adductprep {

double alfa_function(const Molecule& molecule, Vec3 point);

}  // namespace adductprep
