#include "chem/placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "chem/adduct_lengths.hpp"
#include "chem/electronegativity.hpp"
#include "chem/rotation.hpp"

namespace adductprep {

namespace {

// Everything a direction rule reads: the site, its neighbours and the group.
struct Site {
    const Molecule& molecule;
    std::int32_t atom;
    Group group;
    const SiteNeighbours& neighbours;
    double bond_length;  // the group's, from the table

    Vec3 at() const { return position(molecule, atom); }
    Vec3 heavy(std::size_t k) const { return position(molecule, neighbours.heavy_neighbours[k]); }
    Vec3 hydrogen(std::size_t k) const { return position(molecule, neighbours.hydrogens[k]); }
    std::int32_t hydrogen_atom(std::size_t k) const { return neighbours.hydrogens[k]; }
    // Hydrogens weigh nothing in the score, so moving them never changes it.
    double score(Vec3 point) const { return electronegativity_score(molecule, group, point); }
};

// The angle a-site-b in degrees, from the vectors site->a and site->b.
double angle_degrees(Vec3 a, Vec3 b) {
    const double cosine = std::clamp(dot(a, b) / length(a) / length(b), -1.0, 1.0);
    return std::acos(cosine) * (180.0 / std::numbers::pi);
}

// A site with one heavy neighbour (and no hydrogens, or three): beyond the
// site, on the axis from the neighbour.
Placement axial(const Site& site) {
    const Vec3 direction = unit(site.at() - site.heavy(0));
    return {direction * site.bond_length, {}};
}

// Two heavy neighbours: the outward bisector; for a nearly linear site
// (angle beyond about 162 degrees, cosine below -0.95) the plane normal.
// Near 180 degrees the bisector shrinks to nothing and its direction is
// rounding noise, while the normal is still well defined; from 162 degrees
// on, the normal is the better of the two.
Placement two_heavy(const Site& site) {
    constexpr double nearly_linear_cosine = -0.95;  // cos 161.8 degrees
    const Vec3 s = site.at();
    const Vec3 a = site.heavy(0) - s;
    const Vec3 b = site.heavy(1) - s;
    const double cosine = dot(b, a) / length(a) / length(b);
    const Vec3 v = (cosine >= nearly_linear_cosine || std::isnan(cosine)) ? (Vec3{} - a) - b : cross(a, b);
    const Vec3 direction = unit(v);
    return {direction * site.bond_length, {}};
}

// Three heavy neighbours: normal to their plane, on the side away from them.
// Only a (nearly) planar site, whose three angles add up to 350 degrees or
// more (360 when flat), has two open faces. 350 lies between a flat site
// (boranes, carbocations, amides: 360) and a pyramidal one (trimethylamine
// about 333, trimethylphosphine about 296), allowing a few degrees of
// puckering. There the boron groups and lithium take the face whose
// surroundings score better, and a tie flips to the other face.
Placement three_heavy(const Site& site) {
    constexpr double planar_angle_sum = 350.0;
    const Vec3 s = site.at();
    const Vec3 k1 = site.heavy(0), k2 = site.heavy(1), k3 = site.heavy(2);
    Vec3 added = unit(cross(k2 - k1, k3 - k1));
    const double bond_length = site.bond_length;
    Vec3 v = added * bond_length;
    const Vec3 d = s * 3.0 - k1 - k2 - k3;
    if (dot(d, v) / bond_length / length(d) < 0) v = -v;
    added = v;

    const Vec3 a = k1 - s, b = k2 - s, c = k3 - s;
    const double angle_sum = angle_degrees(a, b) + angle_degrees(b, c) + angle_degrees(a, c);
    if (site.group != Group::H && angle_sum >= planar_angle_sum) {
        const double plus = site.score(s + added);
        const double minus = site.score(s - added);
        if (minus >= plus) added = -added;
    }
    return {added, {}};
}

// One heavy neighbour and one hydrogen: the outward bisector of the two.
Placement one_heavy_one_hydrogen(const Site& site) {
    const Vec3 s = site.at();
    const Vec3 a = unit(s - site.heavy(0));
    const Vec3 b = unit(s - site.hydrogen(0));
    const Vec3 direction = unit(a + b);
    return {direction * site.bond_length, {}};
}

// Two heavy neighbours and one hydrogen: the hydrogen and the added atom take
// two directions 107 degrees apart (about the tetrahedral angle, 109.5,
// closed a little, as the H-N-H angle of ammonia, 106.7), above and below
// the plane of the heavy neighbours, bisected by their outward bisector. The
// hydrogen keeps its bond length; the added atom takes the place that scores
// better, a tie keeping it below the plane (d2).
Placement two_heavy_one_hydrogen(const Site& site) {
    constexpr double half_angle = 0.9337511498169663;  // 53.5 degrees in radians
    static_assert(half_angle == 53.5 * std::numbers::pi / 180.0);
    const Vec3 s = site.at();
    const Vec3 a = unit(s - site.heavy(0));
    const Vec3 b = unit(s - site.heavy(1));
    const Vec3 c = unit(a + b);
    const Vec3 n = unit(cross(a, b));
    const Vec3 d1 = unit(c * std::cos(half_angle) + n * std::sin(half_angle));
    const Vec3 d2 = unit(c * std::cos(half_angle) - n * std::sin(half_angle));
    const double bond_length = site.bond_length;
    const std::int32_t h = site.hydrogen_atom(0);

    const double r = length(site.hydrogen(0) - s);
    const Vec3 hydrogen_up = s + d1 * r;
    const Vec3 added_down = unit(d2) * bond_length;
    if (site.group == Group::H) return {added_down, {{h, hydrogen_up}}};  // the two places are alike for a proton

    // The hydrogen's distance is taken again from its place along d1, as the
    // rule has always done; it can differ from r in the last bit.
    const double r_again = length(hydrogen_up - s);
    const Vec3 added_up = unit(d1) * bond_length;
    if (site.score(s + added_down) >= site.score(s + added_up)) return {added_down, {{h, s + d1 * r_again}}};
    return {added_up, {{h, s + d2 * r_again}}};
}

// Three heavy neighbours and one hydrogen: opposite the hydrogen.
Placement three_heavy_one_hydrogen(const Site& site) {
    const Vec3 direction = unit(site.at() - site.hydrogen(0));
    return {direction * site.bond_length, {}};
}

// Two hydrogens: the two hydrogens and the added atom take the three
// tetrahedral places away from the first heavy neighbour (those of a methyl
// group on the bond from it, place1 to place3); the added atom takes the
// place whose surroundings score best, ties going to place1, then place2,
// and the hydrogens the other two in order. The places come from the methyl
// template turned onto the bond from the first heavy neighbour.
Placement two_hydrogens(const Site& site, const TurnedTemplate& places) {
    const Vec3 s = site.at();
    const auto [place1, place2, place3] = places;
    const double bond_length = site.bond_length;
    const auto configuration = [&](Vec3 first, Vec3 second, Vec3 added) {
        return Placement{unit(added) * bond_length,
                         {{site.hydrogen_atom(0), s + first}, {site.hydrogen_atom(1), s + second}}};
    };
    if (site.group == Group::H) return configuration(place1, place2, place3);

    const double score3 = site.score(s + unit(place3) * bond_length);
    const double score2 = site.score(s + unit(place2) * bond_length);
    const double score1 = site.score(s + unit(place1) * bond_length);
    if (score1 >= score2 && score1 >= score3) return configuration(place2, place3, place1);
    if (score2 >= score1 && score2 >= score3) return configuration(place1, place3, place2);
    if (score3 >= score1 && score3 >= score2) return configuration(place1, place2, place3);
    // Scores that do not compare (not numbers): the added atom on place1.
    return configuration(place2, place3, place1);
}

// One heavy neighbour and three hydrogens: along the axis from the heavy
// neighbour; the hydrogens stay.
Placement three_hydrogens(const Site& site) { return axial(site); }

}  // namespace

Refusable<double> added_bond_length(Group group, const Molecule& molecule, std::int32_t site_atom,
                                    const SiteNeighbours& site) {
    if (group == Group::unknown) return 0.0;
    const std::int32_t heavy = site.heavy_count();
    const std::int32_t hydrogens = site.hydrogen_count();
    const std::optional<double> length = adduct_bond_length(group, element(molecule, site_atom), heavy, hydrogens);
    if (!length) {
        return refusal_of({std::string(missing_length_message(group)), std::string(text(symbol(molecule, site_atom))),
                           heavy, hydrogens});
    }
    return *length;
}

Refusable<Placement> place_added_atom(const Molecule& molecule, std::int32_t site_atom, Group group,
                                      const SiteNeighbours& neighbours) {
    if (auto refusal = check_valence(neighbours.heavy_count(), neighbours.hydrogen_count())) return *std::move(refusal);
    const std::int32_t heavy = neighbours.heavy_count();
    // The two hydrogens and the group take the three places away from the
    // first heavy neighbour; a second heavy neighbour already holds one of them.
    if (neighbours.hydrogen_count() == 2 && heavy >= 2) {
        return refusal_of({std::string("no free position on the site atom - can not place the group to add")});
    }
    // Two hydrogens: the template is turned before the bond length is looked
    // up, so a failed turn is the refusal when both fail.
    std::optional<TurnedTemplate> places;
    if (neighbours.hydrogen_count() == 2) {
        Refusable<TurnedTemplate> turned =
            rotate_methyl(position(molecule, site_atom), position(molecule, neighbours.heavy_neighbours[0]));
        if (turned.refused()) return turned.refusal();
        places = turned.value();
    }
    const Refusable<double> bond_length = added_bond_length(group, molecule, site_atom, neighbours);
    if (bond_length.refused()) return bond_length.refusal();
    const Site site{molecule, site_atom, group, neighbours, bond_length.value()};
    switch (neighbours.hydrogen_count()) {
        case 0:
            if (heavy == 1) return axial(site);
            if (heavy == 2) return two_heavy(site);
            return three_heavy(site);  // four and more were refused by the valence check
        case 1:
            if (heavy == 1) return one_heavy_one_hydrogen(site);
            if (heavy == 2) return two_heavy_one_hydrogen(site);
            return three_heavy_one_hydrogen(site);
        case 2: return two_hydrogens(site, *places);
        default: return three_hydrogens(site);  // more than three were refused
    }
}

}  // namespace adductprep
