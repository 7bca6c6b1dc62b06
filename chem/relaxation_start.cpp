#include "chem/relaxation_start.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "chem/neighbours.hpp"

namespace adductprep {

namespace {

// Atoms farther than this from the group do not decide its turn, nor the
// mirror symmetry around the site (Angstrom).
constexpr double look_around = 6.0;

// Rodrigues' rotation of `v` about the unit vector `k` by `angle` radians.
Vec3 rotated(Vec3 v, Vec3 k, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return (v * c + cross(k, v) * s) + k * (dot(k, v) * (1.0 - c));
}

bool written(const Outcome& geometry, std::int32_t atom) { return atom != geometry.removed_hydrogen; }

// The molecule atoms bonded to `atom` by the bond limits, the removed
// hydrogen left out, in ascending order.
std::vector<std::int32_t> bonded_atoms(const Outcome& geometry, std::int32_t atom) {
    std::vector<Message> ignored;
    std::vector<std::int32_t> heavy = bonded_heavy_atoms(geometry.molecule, atom, ignored);
    const std::vector<std::int32_t> hydrogens = bonded_hydrogens(geometry.molecule, atom, ignored);
    std::vector<std::int32_t> all;
    std::size_t h = 0;
    for (std::size_t i = 0; i <= heavy.size(); ++i) {
        while (h < hydrogens.size() && (i == heavy.size() || hydrogens[h] < heavy[i])) {
            if (hydrogens[h] != atom && written(geometry, hydrogens[h])) all.push_back(hydrogens[h]);
            ++h;
        }
        if (i < heavy.size() && written(geometry, heavy[i])) all.push_back(heavy[i]);
    }
    return all;
}

// A unit vector at right angles to the unit vector `a`.
Vec3 any_perpendicular(Vec3 a) {
    const Vec3 e = std::fabs(a.x) <= std::fabs(a.y) && std::fabs(a.x) <= std::fabs(a.z) ? Vec3{1, 0, 0}
                   : std::fabs(a.y) <= std::fabs(a.z)                                   ? Vec3{0, 1, 0}
                                                                                        : Vec3{0, 0, 1};
    return unit(cross(a, e));
}

// `v` less its part along the unit vector `a`, made a unit vector; nothing
// when little is left.
std::optional<Vec3> perpendicular_part(Vec3 v, Vec3 a) {
    const Vec3 p = v - a * dot(v, a);
    if (!(length(p) > 1e-6)) return std::nullopt;
    return unit(p);
}

// True when every molecule atom near `centre` has an atom of the same
// element at its mirror image in the plane through `centre` with normal `n`.
bool mirror_symmetric(const Outcome& geometry, Vec3 centre, Vec3 n) {
    const Molecule& molecule = geometry.molecule;
    std::vector<std::int32_t> near;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom)
        if (written(geometry, atom) && distance(position(molecule, atom), centre) <= look_around) near.push_back(atom);
    for (const std::int32_t atom : near) {
        const Vec3 r = position(molecule, atom);
        const Vec3 image = r - n * (2.0 * dot(r - centre, n));
        bool found = false;
        for (const std::int32_t other : near) {
            if (element(molecule, other) == element(molecule, atom) &&
                symbol(molecule, other) == symbol(molecule, atom) &&
                distance(position(molecule, other), image) <= mirror_tolerance) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

bool has_lone_pairs_off_the_bond(Element e) {
    return e == Element::O || e == Element::S || e == Element::F || e == Element::Cl;
}

}  // namespace

int turn_boron_group(Outcome& geometry) {
    if (geometry.added.size() != 4 || geometry.added[0].symbol != "B") return 0;
    const Molecule& molecule = geometry.molecule;
    const Vec3 site = position(molecule, geometry.site.atom);
    const Vec3 boron = geometry.added[0].position;
    const Vec3 axis = unit(boron - site);
    std::vector<Vec3> others;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        if (!written(geometry, atom)) continue;
        const Vec3 r = position(molecule, atom);
        if (distance(r, boron) <= look_around) others.push_back(r);
    }
    if (others.empty()) return 0;
    // The three substituents repeat every 120 degrees about the axis.
    int best_turn = 0;
    double best_contact = -1.0;
    for (int turn = 0; turn < 120; ++turn) {
        const double angle = turn * std::numbers::pi / 180.0;
        double contact = INFINITY;
        for (std::size_t k = 1; k < 4; ++k) {
            const Vec3 at = boron + rotated(geometry.added[k].position - boron, axis, angle);
            for (const Vec3& r : others) contact = std::fmin(contact, distance(at, r));
        }
        if (contact > best_contact + 1e-9) {
            best_contact = contact;
            best_turn = turn;
        }
    }
    if (best_turn != 0) {
        const double angle = best_turn * std::numbers::pi / 180.0;
        for (std::size_t k = 1; k < 4; ++k)
            geometry.added[k].position = boron + rotated(geometry.added[k].position - boron, axis, angle);
    }
    return best_turn;
}

bool tilt_off_mirror_plane(Outcome& geometry) {
    if (geometry.added.empty() || geometry.site.atom < 1) return false;
    const Molecule& molecule = geometry.molecule;
    const std::int32_t site_atom = geometry.site.atom;
    if (!has_lone_pairs_off_the_bond(element(molecule, site_atom))) return false;
    const Vec3 site = position(molecule, site_atom);
    const Vec3 axis = unit(geometry.added[0].position - site);
    const std::vector<std::int32_t> bonded = bonded_atoms(geometry, site_atom);
    std::optional<Vec3> toward;
    if (bonded.size() == 2) {
        // A bent site: its lone pairs stand above and below the plane of its two bonds.
        const Vec3 normal = cross(position(molecule, bonded[0]) - site, position(molecule, bonded[1]) - site);
        toward = perpendicular_part(normal, axis);
    } else if (bonded.size() == 1) {
        // One neighbour (C=O): the lone pairs lie in the plane of the
        // neighbour's substituents; lean toward its lowest-numbered one.
        const std::int32_t neighbour = bonded[0];
        for (const std::int32_t next : bonded_atoms(geometry, neighbour)) {
            if (next == site_atom) continue;
            toward = perpendicular_part(position(molecule, next) - position(molecule, neighbour), axis);
            if (toward) break;
        }
        if (!toward) toward = any_perpendicular(axis);
    }
    if (!toward || !mirror_symmetric(geometry, site, *toward)) return false;
    const Vec3 turn_axis = unit(cross(axis, *toward));
    const double angle = mirror_tilt_degrees * std::numbers::pi / 180.0;
    for (AddedAtom& added : geometry.added) added.position = site + rotated(added.position - site, turn_axis, angle);
    return true;
}

void prepare_for_relaxation(Outcome& geometry) {
    tilt_off_mirror_plane(geometry);
    turn_boron_group(geometry);
}

}  // namespace adductprep
