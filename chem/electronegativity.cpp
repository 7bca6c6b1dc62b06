#include "chem/electronegativity.hpp"

#include <array>

namespace adductprep {

namespace {

// Pauling electronegativities of F, O, Cl, N, Br, S and P; every other
// element (carbon, boron, silicon, lithium, ...) counts 0.
// Order: H, B, C, N, O, F, Si, P, S, Cl, Br, other.
constexpr std::array<double, element_count> electronegativity = {
    0, 0, 0, 3.04, 3.44, 3.98, 0, 2.19, 2.58, 3.16, 2.96, 0};
static_assert(index(Element::other) + 1 == electronegativity.size());

constexpr double cut_off = 10.0;  // Angstrom, inclusive

}  // namespace

double alfa_function(const Molecule& molecule, Vec3 point) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < molecule.atom_count; ++i) {
        const std::size_t atom = static_cast<std::size_t>(i);
        const double weight = electronegativity[index(molecule.element[atom])];
        // Hydrogens and atoms of weight 0 add nothing.
        if (weight == 0.0) continue;
        const Vec3 at = molecule.CART[atom];
        const double d = distance(at.x, at.y, at.z, point.x, point.y, point.z);
        // An atom exactly on the point would add an infinite term: skipped.
        if (d > cut_off || d == 0.0) continue;
        sum += weight / (d * d);
    }
    return sum;
}

}  // namespace adductprep
