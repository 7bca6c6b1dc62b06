#pragma once
// Completes a BH3 or BF3 group: the boron at the site plus VECTOR3 and its
// three substituents from the tetrahedral template turned onto the bond.
#include "chem/molecule.hpp"
#include "text/sink.hpp"

namespace adductprep {

// Sets POSITIONB and FINALH1..3 of `state` from VECTOR3.
void build_boron_group(Sink& out, const Molecule& molecule, std::int32_t site_atom, Group group, RunState& state);

}  // namespace adductprep
