#include "app/single_deck.hpp"

#include "text/input_deck.hpp"
#include "text/stop.hpp"
#include "chem/boron_group.hpp"
#include "chem/neighbours.hpp"
#include "chem/placement.hpp"
#include "chem/removal.hpp"
#include "gaussian/job_file.hpp"

namespace adductprep {

namespace {

void run_phases(Io& io) {
    Input input = read_input(io);
    Molecule& molecule = input.molecule;
    RunDeck& deck = input.deck;
    check_deck(io.out, molecule, deck);
    const Group group = group_of(deck.ELEMENTTOADD);

    const Neighbourhood site = neighbour_search(io.out, molecule, deck.site_atom);
    std::vector<std::int32_t> candidates;
    if (deck.run_mode != 0) candidates = removal_candidates(io.out, molecule, deck);

    RunState state;
    if (deck.run_mode != 0 && deck.removal_atom == deck.site_atom) {
        const Replacement replacement = replace_hydrogen(io.out, molecule, deck.site_atom, group, site, candidates);
        state.removed_hydrogen = replacement.removed_hydrogen;
        state.VECTOR3 = replacement.VECTOR3;
    } else if (deck.run_mode != 1) {
        state.VECTOR3 = place_added_atom(io, molecule, deck.site_atom, group, site);
        // Removal from another atom takes its lowest-numbered hydrogen.
        if (deck.run_mode != 0 && !candidates.empty()) state.removed_hydrogen = candidates.front();
    }

    if (deck.run_mode != 1 && is_boron_group(group)) {
        build_boron_group(io.out, molecule, deck.site_atom, group, state);
    }
    write_job_file(io, molecule, deck, state);
}

}  // namespace

int run(Io& io) {
    try {
        run_phases(io);
    } catch (const Stop& stop) {
        return stop.status;
    }
    return status_ok;
}

RunResult run_on_text(std::string input, std::string home) {
    Io io;
    io.input = lines_from_text(std::move(input));
    io.files_in_memory = true;
    io.home = std::move(home);
    RunResult result;
    result.status = run(io);
    result.out = std::move(io.out.text);
    result.err = std::move(io.err.text);
    result.files = std::move(io.files);
    return result;
}

}  // namespace adductprep
