#include "chem/boron_group.hpp"

#include "chem/rotation.hpp"

namespace adductprep {

void build_boron_group(Sink& out, const Molecule& molecule, std::int32_t site_atom, Group group, RunState& state) {
    const Vec3 POSITIONC = position(molecule, site_atom);
    state.POSITIONB = state.VECTOR3 + POSITIONC;
    const auto substituents = group == Group::BF3 ? rotate_bf3(out, state.POSITIONB, POSITIONC)
                                                  : rotate_bh3(out, state.POSITIONB, POSITIONC);
    state.FINALH1 = substituents[0];
    state.FINALH2 = substituents[1];
    state.FINALH3 = substituents[2];
}

}  // namespace adductprep
