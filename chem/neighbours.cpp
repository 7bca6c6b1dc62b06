#include "chem/neighbours.hpp"

#include "text/records.hpp"
#include "text/stop.hpp"
#include "chem/bond_limits.hpp"

namespace adductprep {

namespace {

// At most the limit; a distance or limit that is not a number is no bond.
bool within(Vec3 atom, Vec3 centre, double limit) {
    return distance(atom.x, atom.y, atom.z, centre.x, centre.y, centre.z) <= limit;
}

// One pass of the hydrogen search: the atoms found, or only their number
// when `found` is null.
std::int32_t hydrogen_pass(Sink& out, const Molecule& molecule, std::int32_t centre,
                           std::vector<std::int32_t>* found) {
    const Symbol centre_symbol = symbol(molecule, centre);
    const Element centre_element = element(molecule, centre);
    const Vec3 at = position(molecule, centre);
    std::int32_t count = 0;
    for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
        if (element(molecule, j) != Element::H) continue;
        // The literal "H" goes in with its one character, as the record shows it.
        const double limit = upperlimit(out, text(centre_symbol), centre_element, "H", Element::H);
        if (!within(position(molecule, j), at, limit)) continue;
        ++count;
        if (found) found->push_back(j);
    }
    return count;
}

std::int32_t heavy_pass(Sink& out, const Molecule& molecule, std::int32_t site, std::vector<std::int32_t>* found) {
    const Symbol site_symbol = symbol(molecule, site);
    const Element site_element = element(molecule, site);
    const Vec3 at = position(molecule, site);
    std::int32_t count = 0;
    for (std::int32_t j = 1; j <= molecule.atom_count; ++j) {
        if (j == site || element(molecule, j) == Element::H) continue;
        const Symbol other = symbol(molecule, j);
        const double limit = upperlimit(out, text(site_symbol), site_element, text(other), element(molecule, j));
        if (!within(position(molecule, j), at, limit)) continue;
        ++count;
        if (found) found->push_back(j);
    }
    return count;
}

}  // namespace

std::vector<std::int32_t> bonded_hydrogens(Sink& out, const Molecule& molecule, std::int32_t centre) {
    std::vector<std::int32_t> found;
    found.reserve(static_cast<std::size_t>(hydrogen_pass(out, molecule, centre, nullptr)));
    hydrogen_pass(out, molecule, centre, &found);
    return found;
}

std::vector<std::int32_t> bonded_heavy_atoms(Sink& out, const Molecule& molecule, std::int32_t site) {
    std::vector<std::int32_t> found;
    found.reserve(static_cast<std::size_t>(heavy_pass(out, molecule, site, nullptr)));
    heavy_pass(out, molecule, site, &found);
    return found;
}

Neighbourhood neighbour_search(Sink& out, const Molecule& molecule, std::int32_t site_atom) {
    Neighbourhood site;
    if (molecule.atom_count >= 1) {  // with no atoms there is nothing to search
        site.HYDROGENATOMS = bonded_hydrogens(out, molecule, site_atom);
        site.HEAVYATOMS = bonded_heavy_atoms(out, molecule, site_atom);
    }
    site.hydrogen_count = static_cast<std::int32_t>(site.HYDROGENATOMS.size());
    site.heavy_count = static_cast<std::int32_t>(site.HEAVYATOMS.size());
    if (site.heavy_count == 0) {
        fatal(out, {"something is wrong - can not find heavyatoms connected to the one to add"});
    }
    return site;
}

void valence_check(Io& io, std::int32_t heavy_count, std::int32_t hydrogen_count) {
    // No placement rule serves five or more heavy neighbours with at most one
    // hydrogen: rejected like four.
    if (heavy_count == 4 || (heavy_count >= 5 && hydrogen_count <= 1)) {
        OutputFile file = open_output_file(io, "error.dat");
        write_record(file.sink, {"error, too many valence bonds", heavy_count});
        close_output_file(io, file);
        plain_stop();
    }
    if (hydrogen_count > 3) {
        fatal(io.out, {"too many hydrogen atoms attached:", hydrogen_count, ",  please check your geometry"});
    }
}

}  // namespace adductprep
