#pragma once
// Atoms that a symmetry of the bond graph maps onto each other: the orbits
// of its automorphisms that keep every atom's symbol. A scan writes one job
// for each such class of sites, so a class must never hold two atoms that no
// symmetry exchanges (that would skip a real site).
#include <cstdint>
#include <vector>

#include "chem/molecule.hpp"

namespace adductprep {

// Atom pairs within the bond-length limit of their elements, the same limits
// the site search uses: for each atom (entry i for atom i + 1) its bonded
// atoms, ascending. Pairs without a limit are never bonded.
using BondGraph = std::vector<std::vector<std::int32_t>>;
BondGraph bond_graph(const Molecule& molecule);

// For each atom (entry i for atom i + 1) the number of its symmetry class:
// the automorphism orbits of the bond graph with the atoms coloured by their
// symbols as read, found exactly by nauty's search (refinement by neighbour
// counts alone merges atoms of graphs such as cuneane, or of two different
// rings in one frame). Classes are numbered 0, 1, ... in the order of their
// lowest-numbered atom.
std::vector<std::int32_t> symmetry_classes(const Molecule& molecule);
// The same with the molecule's bond graph already made.
std::vector<std::int32_t> symmetry_classes(const Molecule& molecule, const BondGraph& graph);

// The atoms of `atom`'s class: `atom` first, then the others ascending.
std::vector<std::int32_t> class_members(const std::vector<std::int32_t>& classes, std::int32_t atom);

}  // namespace adductprep
