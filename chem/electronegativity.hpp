#pragma once
// How electronegative the surroundings of a point are: the sum over the
// heavy atoms within 10 Angstrom of electronegativity / distance squared.
#include <vector>

#include "chem/molecule.hpp"
#include "chem/request.hpp"

namespace adductprep {

double surrounding_electronegativity(const Molecule& molecule, Vec3 point);

// The atoms that count in the sums around points near `centre`, in input
// order: for every point within `reach` of `centre`, the sum over these is
// the sum over the whole molecule, term for term. Scoring many points (many
// hydrogens around one atom) then passes over the molecule once, not once
// per point.
struct WeightedAtoms {
    std::vector<double> weights;
    std::vector<Vec3> positions;
};
WeightedAtoms weighted_atoms_around(const Molecule& molecule, Vec3 centre, double reach);

double surrounding_electronegativity(const WeightedAtoms& atoms, Vec3 point);

// How well a point suits the group, larger preferred: the surroundings'
// electronegativity, negated for the boron groups, which go where the
// surroundings are least electronegative.
double electronegativity_score(const Molecule& molecule, Group group, Vec3 point);
double electronegativity_score(const WeightedAtoms& atoms, Group group, Vec3 point);

}  // namespace adductprep
