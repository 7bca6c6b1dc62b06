#include "chem/removal.hpp"

#include <algorithm>
#include <limits>

#include "chem/electronegativity.hpp"
#include "chem/placement.hpp"

namespace adductprep {

std::vector<std::int32_t> removal_candidates(const Molecule& molecule, std::int32_t removal_atom,
                                             NoteSink notes) {
    std::vector<std::int32_t> candidates = bonded_hydrogens(molecule, removal_atom, notes);
    if (candidates.empty()) notes.add({std::string("can not find hydrogenatoms to be removed, skip removing")});
    return candidates;
}

Refusable<Replacement> replace_hydrogen(const Molecule& molecule, std::int32_t site_atom, Group group,
                                        const SiteNeighbours& site, const std::vector<std::int32_t>& candidates) {
    const Refusable<double> length_found = added_bond_length(group, molecule, site_atom, site);
    if (length_found.refused()) return length_found.refusal();
    const double bond_length = length_found.value();
    // The atoms that weigh in the scores are gathered once, so the time stays
    // linear however many hydrogens surround the site.
    const Vec3 centre = position(molecule, site_atom);
    double reach = 0.0;
    for (const std::int32_t h : candidates) reach = std::max(reach, distance(position(molecule, h), centre));
    const WeightedAtoms weighted = weighted_atoms_around(molecule, centre, reach);
    std::size_t best = 0;
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const double score = electronegativity_score(weighted, group, position(molecule, candidates[k]));
        if (score > best_score) {  // strictly greater: ties keep the lower-numbered hydrogen
            best_score = score;
            best = k;
        }
    }
    Replacement replacement;
    replacement.removed_hydrogen = candidates[best];
    const Vec3 bond = position(molecule, replacement.removed_hydrogen) - position(molecule, site_atom);
    const double hydrogen_distance = length(bond);
    replacement.site_to_added = {(bond.x * bond_length) / hydrogen_distance, (bond.y * bond_length) / hydrogen_distance,
                                 (bond.z * bond_length) / hydrogen_distance};
    return replacement;
}

}  // namespace adductprep
