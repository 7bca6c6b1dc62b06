#pragma once
// Rigid tetrahedral templates (a central atom and three substituents, as
// offsets from a base point) turned so that the base-to-centre bond lies
// along a base-to-target direction.
#include <array>

#include "chem/refusal.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

struct Template {
    Vec3 centre;                        // central atom; its offset is the template's axis
    std::array<Vec3, 3> substituents;
};

// The three vectors from the central atom to its substituents once the
// template's axis is turned onto target - base. A rotation that fails its
// check is refused with "wrong rotation" and the error.
using TurnedTemplate = std::array<Vec3, 3>;
Refusable<TurnedTemplate> rotate_template(const Template& shape, Vec3 target, Vec3 base);

// Methyl template: the ideal tetrahedral positions, 1.07 Angstrom from the
// target, that complete a tetrahedron with the base.
Refusable<TurnedTemplate> rotate_methyl(Vec3 target, Vec3 base);
// Borane (B-H 1.18) and boron trifluoride (B-F 1.46) templates.
Refusable<TurnedTemplate> rotate_borane(Vec3 target, Vec3 base);
Refusable<TurnedTemplate> rotate_boron_trifluoride(Vec3 target, Vec3 base);

}  // namespace adductprep
