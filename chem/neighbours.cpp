#include "chem/neighbours.hpp"

#include "chem/bond_limits.hpp"

namespace adductprep {

namespace {

// At most the limit; a distance or limit that is not a number is no bond.
bool within(Vec3 atom, Vec3 centre, double limit) {
    return distance(atom.x, atom.y, atom.z, centre.x, centre.y, centre.z) <= limit;
}

Message undefined_bond(std::string_view first, std::string_view second) {
    return {std::string("this type of bond is not defined"), std::string(first), std::string(second)};
}

// The atoms of one pass whose pair with the centre has no limit, reported
// twice over: every pass over the atoms reported an undefined pair, and the
// search has always made two. Only the atom numbers are held, never the notes.
void report_twice(NoteSink notes, const std::vector<std::int32_t>& undefined,
                  const std::function<Message(std::int32_t)>& note_for) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::int32_t atom : undefined) notes.add(note_for(atom));
    }
}

}  // namespace

std::vector<std::int32_t> bonded_hydrogens(const Molecule& molecule, std::int32_t centre,
                                           NoteSink notes) {
    const Symbol centre_symbol = symbol(molecule, centre);
    const std::optional<double> limit = bond_limit(element(molecule, centre), Element::H);
    const Vec3 at = position(molecule, centre);
    std::vector<std::int32_t> found;
    std::vector<std::int32_t> undefined;
    for (std::int32_t j = 1; j <= atom_count(molecule); ++j) {
        if (element(molecule, j) != Element::H) continue;
        if (!limit) undefined.push_back(j);
        if (within(position(molecule, j), at, limit.value_or(0.0))) found.push_back(j);
    }
    // The literal "H" goes in with its one character, as the note shows it.
    report_twice(notes, undefined, [&](std::int32_t) { return undefined_bond(text(centre_symbol), "H"); });
    return found;
}

std::vector<std::int32_t> bonded_heavy_atoms(const Molecule& molecule, std::int32_t site,
                                             NoteSink notes) {
    const Symbol site_symbol = symbol(molecule, site);
    const Element site_element = element(molecule, site);
    const Vec3 at = position(molecule, site);
    std::vector<std::int32_t> found;
    std::vector<std::int32_t> undefined;
    for (std::int32_t j = 1; j <= atom_count(molecule); ++j) {
        if (j == site || element(molecule, j) == Element::H) continue;
        const std::optional<double> limit = bond_limit(site_element, element(molecule, j));
        if (!limit) undefined.push_back(j);
        if (within(position(molecule, j), at, limit.value_or(0.0))) found.push_back(j);
    }
    report_twice(notes, undefined,
                 [&](std::int32_t atom) { return undefined_bond(text(site_symbol), text(symbol(molecule, atom))); });
    return found;
}

Refusable<SiteNeighbours> find_neighbours(const Molecule& molecule, std::int32_t site_atom, bool bare_sites,
                                          NoteSink notes) {
    SiteNeighbours site;
    if (atom_count(molecule) >= 1) {  // with no atoms there is nothing to search
        site.hydrogens = bonded_hydrogens(molecule, site_atom, notes);
        site.heavy_neighbours = bonded_heavy_atoms(molecule, site_atom, notes);
    }
    if (site.heavy_neighbours.empty() && bare_sites && !site.hydrogens.empty()) {
        site.heavy_neighbours.push_back(site.hydrogens.front());
        site.hydrogens.erase(site.hydrogens.begin());
        site.hydrogen_stands_in = true;
    }
    if (site.heavy_neighbours.empty()) {
        return refusal_of({std::string("something is wrong - can not find heavyatoms connected to the one to add")});
    }
    return site;
}

std::optional<Refusal> check_valence(std::int32_t heavy_count, std::int32_t hydrogen_count) {
    // No placement rule serves five or more heavy neighbours with at most one
    // hydrogen: refused like four.
    if (heavy_count == 4 || (heavy_count >= 5 && hydrogen_count <= 1)) {
        return refusal_of({std::string("error, too many valence bonds"), heavy_count}, RefusalTarget::error_report);
    }
    if (hydrogen_count > 3) {
        return refusal_of({std::string("too many hydrogen atoms attached:"), hydrogen_count,
                           std::string(",  please check your geometry")});
    }
    return std::nullopt;
}

}  // namespace adductprep
