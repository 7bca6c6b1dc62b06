#pragma once
// Atoms that the bond graph can not tell apart: same element, same
// neighbours' elements, same neighbours' neighbours, and so on. A scan
// writes one job for each such class of sites.
#include <cstdint>
#include <vector>

#include "chem/molecule.hpp"

namespace adductprep {

// Atom pairs within the bond-length limit of their elements, the same limits
// the site search uses: for each atom (entry i for atom i + 1) its bonded
// atoms, ascending. Pairs without a limit are never bonded.
std::vector<std::vector<std::int32_t>> bond_graph(const Molecule& molecule);

// For each atom (entry i for atom i + 1) the number of its symmetry class.
// Classes start from the element symbols and are refined by the multiset of
// the neighbours' classes until the partition stops changing; classes are
// numbered 0, 1, ... in the order of their lowest-numbered atom.
std::vector<std::int32_t> symmetry_classes(const Molecule& molecule);

// The atoms of `atom`'s class: `atom` first, then the others ascending.
std::vector<std::int32_t> class_members(const std::vector<std::int32_t>& classes, std::int32_t atom);

}  // namespace adductprep
