#include "chem/contacts.hpp"

#include <cstddef>

namespace adductprep {

namespace {

// An atom the run placed or moved: where it is, its job-file number, and the
// molecule atom it is (0 for an added atom).
struct PlacedAtom {
    Vec3 at;
    std::int32_t job_number = 0;
    std::int32_t atom = 0;
    bool added = false;
};

// The bonding atom, a boron group's substituents, then the moved hydrogens
// by ascending number: the order in which the guard looks at them.
std::vector<PlacedAtom> placed_atoms(const Outcome& geometry) {
    std::vector<PlacedAtom> placed;
    for (std::size_t k = 0; k < geometry.added.size(); ++k) {
        placed.push_back({geometry.added[k].position, job_number_of_added(geometry, k), 0, true});
    }
    for (const std::int32_t atom : geometry.moved_hydrogens) {
        placed.push_back({position(geometry.molecule, atom), job_number_of_atom(geometry, atom), atom, false});
    }
    return placed;
}

// The molecule atoms that go into the job file, in input order.
bool written(const Outcome& geometry, std::int32_t atom) { return atom != geometry.removed_hydrogen; }

// Bonds the run made itself: the site to the bonding atom, the group's atoms
// among themselves, a moved hydrogen to its site. Their lengths come from the
// tables and the templates, so they say nothing about a clash.
bool made_by_the_run(const Outcome& geometry, const PlacedAtom& placed, std::int32_t other_job_number) {
    const std::int32_t site = job_number_of_atom(geometry, geometry.site.atom);
    const std::int32_t first_added = job_number_of_added(geometry, 0);
    const bool other_added = other_job_number >= first_added;
    if (placed.added) return other_added || (placed.job_number == first_added && other_job_number == site);
    return other_job_number == site;
}

}  // namespace

std::int32_t job_number_of_atom(const Outcome& geometry, std::int32_t atom) {
    const bool after_removed = geometry.removed_hydrogen != 0 && atom > geometry.removed_hydrogen;
    return after_removed ? atom - 1 : atom;
}

std::int32_t job_number_of_added(const Outcome& geometry, std::size_t k) {
    const std::int32_t molecule_lines = geometry.molecule.atom_count - (geometry.removed_hydrogen != 0 ? 1 : 0);
    return molecule_lines + 1 + static_cast<std::int32_t>(k);
}

std::optional<std::int32_t> first_overlap(const Outcome& geometry) {
    const Molecule& molecule = geometry.molecule;
    for (const PlacedAtom& placed : placed_atoms(geometry)) {
        for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
            if (!written(geometry, j) || j == placed.atom) continue;
            if (distance(placed.at, position(molecule, j)) < overlap_distance) return j;
        }
    }
    return std::nullopt;
}

std::optional<Contact> closest_contact(const Outcome& geometry) {
    const Molecule& molecule = geometry.molecule;
    std::optional<Contact> closest;
    const auto consider = [&](const PlacedAtom& placed, Vec3 other, std::int32_t other_job_number) {
        if (other_job_number == placed.job_number || made_by_the_run(geometry, placed, other_job_number)) return;
        const double d = distance(placed.at, other);
        if (!closest || d < closest->distance) closest = Contact{d, placed.job_number, other_job_number};
    };
    for (const PlacedAtom& placed : placed_atoms(geometry)) {
        for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
            if (written(geometry, j)) consider(placed, position(molecule, j), job_number_of_atom(geometry, j));
        }
        for (std::size_t k = 0; k < geometry.added.size(); ++k) {
            consider(placed, geometry.added[k].position, job_number_of_added(geometry, k));
        }
    }
    return closest;
}

}  // namespace adductprep
