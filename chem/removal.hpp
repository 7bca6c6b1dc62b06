#pragma once
// Removing one hydrogen bonded to the removal atom: the candidates, and the
// replacement of the best-scoring one by the added group.
#include <cstdint>
#include <vector>

#include "chem/molecule.hpp"
#include "chem/neighbours.hpp"

namespace adductprep {

// The hydrogens bonded to `deck.removal_atom`. With none, writes "can not
// find hydrogenatoms to be removed, skip removing" and resets the removal
// atom to 0, so nothing is removed.
std::vector<std::int32_t> removal_candidates(Sink& out, const Molecule& molecule, RunDeck& deck);

struct Replacement {
    std::int32_t removed_hydrogen = 0;
    Vec3 VECTOR3;  // along the removed hydrogen's bond, at the group's bond length
};

// The candidate whose place scores best (the first on a tie) is removed and
// the added atom takes its bond direction. The bond length is keyed with the
// site's hydrogen count before the removal.
Replacement replace_hydrogen(Sink& out, const Molecule& molecule, std::int32_t site_atom, Group group,
                             const Neighbourhood& site, const std::vector<std::int32_t>& candidates);

}  // namespace adductprep
