#pragma once
// Standard input: the molecule (count, free line, one line per atom) and the
// 17-line control deck.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "chem/molecule.hpp"
#include "chem/request.hpp"
#include "formats/error.hpp"
#include "formats/line_source.hpp"

namespace adductprep {

// The control deck's values as read: texts in their fixed-width fields,
// blank-padded.
struct Deck {
    std::int32_t run_mode = 0;       // 0 add, 1 remove a hydrogen, 2 remove and add
    std::int32_t site_atom = 0;
    std::int32_t removal_atom = 0;
    std::string group = std::string(3, ' ');
    std::string job_name = std::string(25, ' ');
    std::string checkpoint_name = std::string(25, ' ');
    std::int32_t processor_count = 0;
    std::int32_t solvent_model = 0;  // 1 PCM, 2 SMD, anything else no solvation route
};

struct Input {
    std::int32_t stated_atom_count = 0;  // as the deck gives it; no atoms are read for 0 or less
    Molecule molecule;
    Deck deck;
    // Values cut to their field, each as "group 'BH3THF' cut to 3
    // characters: 'BH3'" (without the program's name).
    std::vector<std::string> warnings;
};

// Reads the molecule and the deck; for unreadable input the Error
// (formats/error.hpp) that stopped it, its reason the whole message, ending
// in what was being read ("while reading the processor count (deck value 8
// of 9)", "while reading atom 12 of 12").
std::variant<Input, Error> read_input(LineSource& input);

// What the deck asks of the chemistry.
Request request_of(const Deck& deck, bool bare_sites);

}  // namespace adductprep
