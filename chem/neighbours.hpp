#pragma once
// The atoms bonded to the site: its hydrogens and its heavy neighbours, and
// the valence limits checked before a group is placed.
#include <cstdint>
#include <vector>

#include "app/io.hpp"
#include "chem/molecule.hpp"

namespace adductprep {

struct Neighbourhood {
    std::vector<std::int32_t> HYDROGENATOMS;  // ascending atom numbers
    std::vector<std::int32_t> HEAVYATOMS;     // ascending, never the site itself
    std::int32_t hydrogen_count = 0;
    std::int32_t heavy_count = 0;
};

// Hydrogens within the centre's H limit, ascending. The centre itself is not
// skipped. Counted and then filled in two passes, each asking for the limit
// afresh, so an undefined pair is reported twice per atom.
std::vector<std::int32_t> bonded_hydrogens(Sink& out, const Molecule& molecule, std::int32_t centre);

// Non-hydrogen atoms other than the site within the pair's limit; two passes.
std::vector<std::int32_t> bonded_heavy_atoms(Sink& out, const Molecule& molecule, std::int32_t site);

// Both lists for the site; a site without heavy neighbours ends the run.
Neighbourhood neighbour_search(Sink& out, const Molecule& molecule, std::int32_t site_atom);

// Four heavy neighbours (or five and more with at most one hydrogen) write
// "error.dat" and stop; more than three hydrogens stop with a message.
void valence_check(Io& io, std::int32_t heavy_count, std::int32_t hydrogen_count);

}  // namespace adductprep
