#pragma once
// Rigid tetrahedral templates (a central atom and three substituents, as
// offsets from a base point) turned so that the base-to-centre bond lies
// along a base-to-target direction.
#include <array>

#include "text/sink.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

struct Template {
    Vec3 C1;                  // central atom; its offset is the template's axis
    std::array<Vec3, 3> H;    // substituents H1, H2, H3
};

// The three vectors from the central atom to its substituents once the
// template's axis is turned onto target - base. A rotation that fails its
// check writes "wrong rotation" and the error, and ends the run.
std::array<Vec3, 3> rotate_template(Sink& out, const Template& shape, Vec3 target, Vec3 base);

// Methyl template: the ideal tetrahedral positions, 1.07 Angstrom from the
// target, that complete a tetrahedron with the base.
std::array<Vec3, 3> rotate(Sink& out, Vec3 target, Vec3 base);
// Borane (B-H 1.18) and boron trifluoride (B-F 1.46) templates.
std::array<Vec3, 3> rotate_bh3(Sink& out, Vec3 target, Vec3 base);
std::array<Vec3, 3> rotate_bf3(Sink& out, Vec3 target, Vec3 base);

}  // namespace adductprep
