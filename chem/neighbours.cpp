#include "chem/neighbours.hpp"

#include "chem/bond_limits.hpp"
#include "chem/refusal.hpp"

namespace adductprep {

namespace {

// At most the limit; a distance or limit that is not a number is no bond.
bool within(Vec3 atom, Vec3 centre, double limit) {
    return distance(atom.x, atom.y, atom.z, centre.x, centre.y, centre.z) <= limit;
}

// The notes of one pass, appended again: every pass over the atoms reports
// an undefined pair, and the search has always made two.
void report_twice(std::vector<Message>& notes, std::vector<Message>&& pass_notes) {
    notes.insert(notes.end(), pass_notes.begin(), pass_notes.end());
    notes.insert(notes.end(), std::make_move_iterator(pass_notes.begin()),
                 std::make_move_iterator(pass_notes.end()));
}

Message undefined_bond(std::string_view first, std::string_view second) {
    return {std::string("this type of bond is not defined"), std::string(first), std::string(second)};
}

}  // namespace

std::vector<std::int32_t> bonded_hydrogens(const Molecule& molecule, std::int32_t centre,
                                           std::vector<Message>& notes) {
    const Symbol centre_symbol = symbol(molecule, centre);
    const std::optional<double> limit = bond_limit(element(molecule, centre), Element::H);
    const Vec3 at = position(molecule, centre);
    std::vector<std::int32_t> found;
    std::vector<Message> pass_notes;
    for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
        if (element(molecule, j) != Element::H) continue;
        // The literal "H" goes in with its one character, as the note shows it.
        if (!limit) pass_notes.push_back(undefined_bond(text(centre_symbol), "H"));
        if (within(position(molecule, j), at, limit.value_or(0.0))) found.push_back(j);
    }
    report_twice(notes, std::move(pass_notes));
    return found;
}

std::vector<std::int32_t> bonded_heavy_atoms(const Molecule& molecule, std::int32_t site,
                                             std::vector<Message>& notes) {
    const Symbol site_symbol = symbol(molecule, site);
    const Element site_element = element(molecule, site);
    const Vec3 at = position(molecule, site);
    std::vector<std::int32_t> found;
    std::vector<Message> pass_notes;
    for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
        if (j == site || element(molecule, j) == Element::H) continue;
        const std::optional<double> limit = bond_limit(site_element, element(molecule, j));
        if (!limit) pass_notes.push_back(undefined_bond(text(site_symbol), text(symbol(molecule, j))));
        if (within(position(molecule, j), at, limit.value_or(0.0))) found.push_back(j);
    }
    report_twice(notes, std::move(pass_notes));
    return found;
}

SiteNeighbours find_neighbours(const Molecule& molecule, std::int32_t site_atom, bool bare_sites,
                               std::vector<Message>& notes) {
    SiteNeighbours site;
    if (molecule.atom_count >= 1) {  // with no atoms there is nothing to search
        site.hydrogens = bonded_hydrogens(molecule, site_atom, notes);
        site.heavy_neighbours = bonded_heavy_atoms(molecule, site_atom, notes);
    }
    if (site.heavy_neighbours.empty() && bare_sites && !site.hydrogens.empty()) {
        site.heavy_neighbours.push_back(site.hydrogens.front());
        site.hydrogens.erase(site.hydrogens.begin());
        site.hydrogen_stands_in = true;
    }
    if (site.heavy_neighbours.empty()) {
        refuse({std::string("something is wrong - can not find heavyatoms connected to the one to add")});
    }
    return site;
}

void check_valence(std::int32_t heavy_count, std::int32_t hydrogen_count) {
    // No placement rule serves five or more heavy neighbours with at most one
    // hydrogen: refused like four.
    if (heavy_count == 4 || (heavy_count >= 5 && hydrogen_count <= 1)) {
        refuse({std::string("error, too many valence bonds"), heavy_count}, RefusalTarget::error_file);
    }
    if (hydrogen_count > 3) {
        refuse({std::string("too many hydrogen atoms attached:"), hydrogen_count,
                std::string(",  please check your geometry")});
    }
}

}  // namespace adductprep
