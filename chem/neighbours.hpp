#pragma once
// The atoms bonded to the site: its hydrogens and its heavy neighbours, and
// the valence limits checked before a group is placed.
#include <cstdint>
#include <optional>
#include <vector>

#include "chem/molecule.hpp"
#include "chem/outcome.hpp"
#include "chem/refusal.hpp"

namespace adductprep {

struct SiteNeighbours {
    std::vector<std::int32_t> hydrogens;         // ascending atom numbers
    std::vector<std::int32_t> heavy_neighbours;  // ascending, never the site itself
    bool hydrogen_stands_in = false;             // a bare site: heavy_neighbours holds its first hydrogen

    std::int32_t hydrogen_count() const { return static_cast<std::int32_t>(hydrogens.size()); }
    std::int32_t heavy_count() const { return static_cast<std::int32_t>(heavy_neighbours.size()); }
};

// Hydrogens within the centre's H limit, ascending; the centre itself is not
// skipped. An element pair without a limit adds the note "this type of bond
// is not defined" for each atom it concerns, twice: once for counting the
// bonds and once for listing them, as users of the program have always seen it.
std::vector<std::int32_t> bonded_hydrogens(const Molecule& molecule, std::int32_t centre,
                                           NoteSink notes);

// Non-hydrogen atoms other than the site within the pair's limit; notes as above.
std::vector<std::int32_t> bonded_heavy_atoms(const Molecule& molecule, std::int32_t site,
                                             NoteSink notes);

// Both lists for the site. A site without heavy neighbours is refused, unless
// `bare_sites` lets its lowest-numbered hydrogen stand in for one.
Refusable<SiteNeighbours> find_neighbours(const Molecule& molecule, std::int32_t site_atom, bool bare_sites,
                                          NoteSink notes);

// Four heavy neighbours (or five and more with at most one hydrogen) are
// refused into the separate error report; more than three hydrogens with a
// message. Nothing when the counts can be served.
std::optional<Refusal> check_valence(std::int32_t heavy_count, std::int32_t hydrogen_count);

}  // namespace adductprep
