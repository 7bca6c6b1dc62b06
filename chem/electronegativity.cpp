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

double surrounding_electronegativity(const Molecule& molecule, Vec3 point) {
    double sum = 0.0;
    for (std::size_t atom = 0; atom < molecule.elements.size(); ++atom) {
        const double weight = electronegativity[index(molecule.elements[atom])];
        // Hydrogens and atoms of weight 0 add nothing.
        if (weight == 0.0) continue;
        const Vec3 at = molecule.positions[atom];
        const double d = distance(at.x, at.y, at.z, point.x, point.y, point.z);
        // An atom exactly on the point would add an infinite term: skipped.
        if (d > cut_off || d == 0.0) continue;
        sum += weight / (d * d);
    }
    return sum;
}

double electronegativity_score(const Molecule& molecule, Group group, Vec3 point) {
    const double sum = surrounding_electronegativity(molecule, point);
    return is_boron_group(group) ? -sum : sum;
}

}  // namespace adductprep
