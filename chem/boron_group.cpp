#include "chem/boron_group.hpp"

#include "chem/rotation.hpp"

namespace adductprep {

Refusable<BoronGroup> build_boron_group(Vec3 site, Vec3 site_to_added, Group group) {
    BoronGroup built;
    built.boron = site_to_added + site;
    const auto offsets = group == Group::BF3 ? rotate_boron_trifluoride(built.boron, site)
                                             : rotate_borane(built.boron, site);
    if (offsets.refused()) return offsets.refusal();
    for (std::size_t k = 0; k < 3; ++k) built.substituents[k] = built.boron + offsets.value()[k];
    return built;
}

}  // namespace adductprep
