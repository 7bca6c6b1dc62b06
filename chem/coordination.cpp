#include "chem/coordination.hpp"

#include <array>
#include <cstddef>

#include "chem/donor_sites.hpp"

namespace adductprep {

namespace {

// Li+ to a donor atom: the sum of the covalent radii of Cordero et al.
// (Dalton Trans. 2008, 2832: Li 1.28, N 0.71, O 0.66, F 0.57, P 1.07,
// S 1.05, Cl 1.02 Angstrom) plus 0.45 Angstrom. Gas-phase Li+ complexes of
// ethers, carbonyls and amines have Li-O and Li-N bonds of 1.8 to 2.1
// Angstrom, crystal structures of chelates up to about 2.2; a second donor
// 2.5 Angstrom or more away is not coordinated. 0: Li+ binds no such atom.
constexpr std::array<double, element_count> lithium_limits{
    0.0,          // H
    0.0,          // B
    0.0,          // C
    1.99 + 0.45,  // N
    1.94 + 0.45,  // O
    1.85 + 0.45,  // F
    0.0,          // Si
    2.35 + 0.45,  // P
    2.33 + 0.45,  // S
    2.30 + 0.45,  // Cl
    0.0,          // Br
    0.0,          // other
};
static_assert(lithium_limits.size() == element_count, "one limit per element of the tables");

}  // namespace

std::optional<double> lithium_contact_limit(Element donor) {
    const double limit = lithium_limits[index(donor)];
    if (!(limit > 0.0)) return std::nullopt;
    return limit;
}

std::vector<std::int32_t> acid_coordination(const Outcome& geometry, double reach) {
    std::vector<std::int32_t> bound;
    if (refused(geometry) || geometry.added.empty()) return bound;
    const AddedAtom& acid = geometry.added.front();
    const bool lithium = acid.symbol == "Li";
    const Molecule& molecule = geometry.molecule;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        if (atom == geometry.removed_hydrogen || element(molecule, atom) == Element::H) continue;
        const std::optional<double> limit = lithium ? lithium_contact_limit(element(molecule, atom)) : reach;
        if (!limit || distance(acid.position, position(molecule, atom)) > *limit) continue;
        // Li+ between the two oxygens of a sulfone lies within reach of the
        // sulfur, which, with no lone pair left, gives it nothing.
        if (lithium && donor_site(molecule, atom).verdict == DonorVerdict::no_lone_pair_left) continue;
        bound.push_back(atom);
    }
    return bound;
}

}  // namespace adductprep
