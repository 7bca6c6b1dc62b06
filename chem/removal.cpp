#include "chem/removal.hpp"

#include <limits>

#include "text/records.hpp"
#include "chem/placement.hpp"

namespace adductprep {

std::vector<std::int32_t> removal_candidates(Sink& out, const Molecule& molecule, RunDeck& deck) {
    std::vector<std::int32_t> candidates = bonded_hydrogens(out, molecule, deck.removal_atom);
    if (candidates.empty()) {
        write_record(out, {"can not find hydrogenatoms to be removed, skip removing"});
        deck.removal_atom = 0;
    }
    return candidates;
}

Replacement replace_hydrogen(Sink& out, const Molecule& molecule, std::int32_t site_atom, Group group,
                             const Neighbourhood& site, const std::vector<std::int32_t>& candidates) {
    const double L = added_bond_length(out, group, symbol(molecule, site_atom), site.heavy_count, site.hydrogen_count);
    std::size_t best = 0;
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const double score = position_score(molecule, group, position(molecule, candidates[k]));
        if (score > best_score) {  // strictly greater: ties keep the lower-numbered hydrogen
            best_score = score;
            best = k;
        }
    }
    Replacement replacement;
    replacement.removed_hydrogen = candidates[best];
    const Vec3 bond = position(molecule, replacement.removed_hydrogen) - position(molecule, site_atom);
    const double r0 = length(bond);
    replacement.VECTOR3 = {(bond.x * L) / r0, (bond.y * L) / r0, (bond.z * L) / r0};
    return replacement;
}

}  // namespace adductprep
