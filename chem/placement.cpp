#include "chem/placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/records.hpp"
#include "chem/rotation.hpp"
#include "chem/adduct_lengths.hpp"
#include "chem/electronegativity.hpp"

namespace adductprep {

namespace {

// Everything a direction rule reads: the site, its neighbours and the group.
struct Site {
    Io& io;
    Molecule& molecule;
    std::int32_t atom;
    Group group;
    const Neighbourhood& neighbours;

    Vec3 s() const { return position(molecule, atom); }
    Vec3 heavy(std::size_t k) const { return position(molecule, neighbours.HEAVYATOMS[k]); }
    Vec3 hydrogen(std::size_t k) const { return position(molecule, neighbours.HYDROGENATOMS[k]); }
    double bond_length() const {
        return added_bond_length(io.out, group, symbol(molecule, atom), neighbours.heavy_count,
                                 neighbours.hydrogen_count);
    }
    double score(Vec3 point) const { return position_score(molecule, group, point); }
    void move_hydrogen(std::size_t k, Vec3 to) const {
        molecule.CART[static_cast<std::size_t>(neighbours.HYDROGENATOMS[k] - 1)] = to;
    }
};

// The angle a-site-b in degrees, from the vectors site->a and site->b.
double angle_degrees(Vec3 a, Vec3 b) {
    const double cosine = std::clamp(dot(a, b) / length(a) / length(b), -1.0, 1.0);
    return std::acos(cosine) * (180.0 / std::numbers::pi);
}

// R1: beyond the site on the axis from its one heavy neighbour.
Vec3 axial(const Site& site) {
    const Vec3 direction = unit(site.s() - site.heavy(0));
    return direction * site.bond_length();
}

// R2: the outward bisector; for a nearly linear site, the plane normal.
Vec3 two_heavy(const Site& site) {
    const Vec3 s = site.s();
    const Vec3 a = site.heavy(0) - s;
    const Vec3 b = site.heavy(1) - s;
    const double cosine = dot(b, a) / length(a) / length(b);
    const Vec3 v = (cosine >= -0.95 || std::isnan(cosine)) ? (Vec3{} - a) - b : cross(a, b);
    const Vec3 direction = unit(v);
    return direction * site.bond_length();
}

// R3: normal to the plane of the three neighbours, on the side away from
// them. Only a (nearly) planar site has two open faces; there the boron
// groups and lithium take the face whose surroundings score better, and a
// tie flips to the other face.
Vec3 three_heavy(const Site& site) {
    const Vec3 s = site.s();
    const Vec3 k1 = site.heavy(0), k2 = site.heavy(1), k3 = site.heavy(2);
    Vec3 vector3 = unit(cross(k2 - k1, k3 - k1));
    const double L = site.bond_length();
    Vec3 v = vector3 * L;
    const Vec3 d = s * 3.0 - k1 - k2 - k3;
    if (dot(d, v) / L / length(d) < 0) v = -v;
    vector3 = v;

    const Vec3 a = k1 - s, b = k2 - s, c = k3 - s;
    const double planarity = angle_degrees(a, b) + angle_degrees(b, c) + angle_degrees(a, c);
    if (site.group != Group::H && planarity >= 350.0) {
        const double plus = site.score(s + vector3);
        const double minus = site.score(s - vector3);
        if (minus >= plus) vector3 = -vector3;
    }
    return vector3;
}

// R4: the outward bisector of the heavy neighbour and the hydrogen.
Vec3 one_heavy_one_hydrogen(const Site& site) {
    const Vec3 s = site.s();
    const Vec3 a = unit(s - site.heavy(0));
    const Vec3 b = unit(s - site.hydrogen(0));
    const Vec3 direction = unit(a + b);
    return direction * site.bond_length();
}

// R5: the hydrogen and the added atom take two directions 107 degrees apart,
// above and below the plane of the heavy neighbours, bisected by the outward
// bisector. The hydrogen keeps its bond length.
Vec3 two_heavy_one_hydrogen(const Site& site) {
    constexpr double half_angle = 0.9337511498169663;  // 53.5 degrees
    const Vec3 s = site.s();
    const Vec3 a = unit(s - site.heavy(0));
    const Vec3 b = unit(s - site.heavy(1));
    const Vec3 c = unit(a + b);
    const Vec3 n = unit(cross(a, b));
    const Vec3 d1 = unit(c * std::cos(half_angle) + n * std::sin(half_angle));
    const Vec3 d2 = unit(c * std::cos(half_angle) - n * std::sin(half_angle));
    const double L = site.bond_length();

    double r = length(site.hydrogen(0) - s);
    Vec3 vector3 = unit(d2) * L;
    site.move_hydrogen(0, s + d1 * r);
    if (site.group == Group::H) return vector3;  // the two places are alike for a proton

    const double s2 = site.score(s + vector3);
    vector3 = unit(d1) * L;
    r = length(site.hydrogen(0) - s);
    site.move_hydrogen(0, s + d2 * r);
    const double s1 = site.score(s + vector3);
    if (s2 >= s1) {  // a tie keeps the added atom along d2
        vector3 = unit(d2) * L;
        site.move_hydrogen(0, s + d1 * r);
    }
    return vector3;
}

// R6: opposite the one hydrogen.
Vec3 three_heavy_one_hydrogen(const Site& site) {
    const Vec3 direction = unit(site.s() - site.hydrogen(0));
    return direction * site.bond_length();
}

// R7: the two hydrogens and the added atom take the three tetrahedral places
// away from the first heavy neighbour; the added atom takes the place whose
// surroundings score best, ties going to F1, then F2.
Vec3 two_hydrogens(const Site& site) {
    const Vec3 s = site.s();
    const Vec3 POSITIONC1 = s;
    const Vec3 POSITIONC2 = site.heavy(0);
    const auto [F1, F2, F3] = rotate(site.io.out, POSITIONC1, POSITIONC2);
    const double L = site.bond_length();

    // Applies a configuration: hydrogens at s + first, s + second; the added atom along `added`.
    const auto apply = [&](Vec3 first, Vec3 second, Vec3 added) {
        site.move_hydrogen(0, s + first);
        site.move_hydrogen(1, s + second);
        return unit(added) * L;
    };
    Vec3 vector3 = apply(F1, F2, F3);
    if (site.group == Group::H) return vector3;

    const double S3 = site.score(s + vector3);
    vector3 = apply(F1, F3, F2);
    const double S2 = site.score(s + vector3);
    vector3 = apply(F2, F3, F1);
    const double S1 = site.score(s + vector3);
    // Scores that do not compare (not numbers) leave the last one applied.
    if (S1 >= S2 && S1 >= S3) return apply(F2, F3, F1);
    if (S2 >= S1 && S2 >= S3) return apply(F1, F3, F2);
    if (S3 >= S1 && S3 >= S2) return apply(F1, F2, F3);
    return vector3;
}

// R8: along the axis from the heavy neighbour; the hydrogens stay.
Vec3 three_hydrogens(const Site& site) { return axial(site); }

}  // namespace

double added_bond_length(Sink& out, Group group, const Symbol& site, std::int32_t heavy_count,
                         std::int32_t hydrogen_count) {
    switch (group) {
        case Group::H: return xhdistance(out, text(site), heavy_count, hydrogen_count);
        case Group::Li: return xlidistance(out, text(site), heavy_count, hydrogen_count);
        case Group::BH3: return xbh3distance(out, text(site), heavy_count, hydrogen_count);
        case Group::BF3: return xbf3distance(out, text(site), heavy_count, hydrogen_count);
        case Group::unknown: break;
    }
    return 0.0;
}

double position_score(const Molecule& molecule, Group group, Vec3 point) {
    const double sum = alfa_function(molecule, point);
    return is_boron_group(group) ? -sum : sum;
}

Vec3 place_added_atom(Io& io, Molecule& molecule, std::int32_t site_atom, Group group, const Neighbourhood& site) {
    valence_check(io, site.heavy_count, site.hydrogen_count);
    const Site at{io, molecule, site_atom, group, site};
    switch (site.hydrogen_count) {
        case 0:
            if (site.heavy_count == 1) return axial(at);
            if (site.heavy_count == 2) return two_heavy(at);
            return three_heavy(at);  // 4 and more were rejected by the valence check
        case 1:
            if (site.heavy_count == 1) return one_heavy_one_hydrogen(at);
            if (site.heavy_count == 2) return two_heavy_one_hydrogen(at);
            return three_heavy_one_hydrogen(at);
        case 2: return two_hydrogens(at);
        default: return three_hydrogens(at);  // more than three were rejected
    }
}

}  // namespace adductprep
