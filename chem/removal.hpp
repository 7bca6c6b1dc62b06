#pragma once
// Removing one hydrogen bonded to the removal atom: the candidates, and the
// replacement of the best-scoring one by the added group.
#include <cstdint>
#include <vector>

#include "chem/molecule.hpp"
#include "chem/neighbours.hpp"
#include "chem/refusal.hpp"
#include "chem/request.hpp"

namespace adductprep {

// The hydrogens bonded to the removal atom. With none, the note "can not
// find hydrogenatoms to be removed, skip removing": nothing is removed.
std::vector<std::int32_t> removal_candidates(const Molecule& molecule, std::int32_t removal_atom,
                                             NoteSink notes);

struct Replacement {
    std::int32_t removed_hydrogen = 0;
    Vec3 site_to_added;  // along the removed hydrogen's bond, at the group's bond length
};

// The candidate whose place scores best (the first on a tie) is removed and
// the added atom takes its bond direction. The bond length is keyed with the
// site's hydrogen count before the removal; a key without one is refused.
Refusable<Replacement> replace_hydrogen(const Molecule& molecule, std::int32_t site_atom, Group group,
                                        const SiteNeighbours& site, const std::vector<std::int32_t>& candidates);

}  // namespace adductprep
