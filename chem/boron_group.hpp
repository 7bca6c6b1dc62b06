#pragma once
// A BH3 or BF3 group: the boron at the site plus site_to_added and its three
// substituents from the tetrahedral template turned onto the bond.
#include <array>

#include "chem/refusal.hpp"
#include "chem/request.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

struct BoronGroup {
    Vec3 boron;
    std::array<Vec3, 3> substituents;  // positions of the hydrogens or fluorines
};

// A template turn that fails its check is refused.
Refusable<BoronGroup> build_boron_group(Vec3 site, Vec3 site_to_added, Group group);

}  // namespace adductprep
