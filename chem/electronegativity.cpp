#include "chem/electronegativity.hpp"

#include <array>

namespace adductprep {

namespace {

// Weight of each element in the environment sum, indexed by `Element`
// (H, B, C, N, O, F, Si, P, S, Cl, Br, other): the Pauling electronegativity
// of the seven heteroatoms that pull electron density, F, O, Cl, N, Br, S and
// P, on the Pauling scale as tabulated in standard references (the revised
// values of Allred, 1961, to two decimals). Hydrogen, boron, carbon, silicon,
// lithium and every other element count 0 by design: the sum measures how
// crowded a point is by electronegative heteroatoms, not by the backbone.
//
// The cut-off below is in Angstrom and inclusive. A term at 10 Angstrom is
// 1/100 of the same atom's at 1 Angstrom; the cut-off keeps a point's score
// to its surroundings (a small molecule lies wholly inside it) rather than
// to distant parts of a large system.
static constexpr std::array<double, element_count> electronegativity = {
    0, 0, 0, 3.04, 3.44, 3.98, 0, 2.19, 2.58, 3.16, 2.96, 0};
// The Pauling order of the seven, so two swapped entries cannot pass.
static_assert(electronegativity[index(Element::F)] > electronegativity[index(Element::O)] &&
              electronegativity[index(Element::O)] > electronegativity[index(Element::Cl)] &&
              electronegativity[index(Element::Cl)] > electronegativity[index(Element::N)] &&
              electronegativity[index(Element::N)] > electronegativity[index(Element::Br)] &&
              electronegativity[index(Element::Br)] > electronegativity[index(Element::S)] &&
              electronegativity[index(Element::S)] > electronegativity[index(Element::P)] &&
              electronegativity[index(Element::P)] > 0.0);
static_assert(index(Element::other) + 1 == electronegativity.size());

constexpr double cut_off = 10.0;  // Angstrom, inclusive

// One term of the sum: an atom beyond the cut-off adds nothing, and so does
// an atom exactly on the point, whose term would be infinite.
void add_term(double& sum, double weight, Vec3 at, Vec3 point) {
    const double d = distance(at.x, at.y, at.z, point.x, point.y, point.z);
    if (d > cut_off || d == 0.0) return;
    sum += weight / (d * d);
}

}  // namespace

double surrounding_electronegativity(const Molecule& molecule, Vec3 point) {
    double sum = 0.0;
    for (std::size_t atom = 0; atom < molecule.elements.size(); ++atom) {
        const double weight = electronegativity[index(molecule.elements[atom])];
        // Hydrogens and atoms of weight 0 add nothing.
        if (weight == 0.0) continue;
        add_term(sum, weight, molecule.positions[atom], point);
    }
    return sum;
}

WeightedAtoms weighted_atoms_around(const Molecule& molecule, Vec3 centre, double reach) {
    // An atom farther than this from the centre is beyond the cut-off of
    // every point within `reach`, by a margin of 1 Angstrom that no rounding
    // of the distances comes near. An atom whose distance is not a number is
    // kept: its term is not a number either.
    const double kept_within = reach + cut_off + 1.0;
    WeightedAtoms atoms;
    for (std::size_t atom = 0; atom < molecule.elements.size(); ++atom) {
        const double weight = electronegativity[index(molecule.elements[atom])];
        if (weight == 0.0) continue;
        const Vec3 at = molecule.positions[atom];
        if (distance(at, centre) > kept_within) continue;
        atoms.weights.push_back(weight);
        atoms.positions.push_back(at);
    }
    return atoms;
}

double surrounding_electronegativity(const WeightedAtoms& atoms, Vec3 point) {
    double sum = 0.0;
    for (std::size_t k = 0; k < atoms.weights.size(); ++k) add_term(sum, atoms.weights[k], atoms.positions[k], point);
    return sum;
}

double electronegativity_score(const Molecule& molecule, Group group, Vec3 point) {
    const double sum = surrounding_electronegativity(molecule, point);
    return is_boron_group(group) ? -sum : sum;
}

double electronegativity_score(const WeightedAtoms& atoms, Group group, Vec3 point) {
    const double sum = surrounding_electronegativity(atoms, point);
    return is_boron_group(group) ? -sum : sum;
}

}  // namespace adductprep
