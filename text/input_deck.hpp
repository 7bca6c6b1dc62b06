#pragma once
// Standard input: the molecule (count, free line, one line per atom) and the
// 17-line control deck.
#include "app/io.hpp"
#include "chem/molecule.hpp"

namespace adductprep {

struct Input {
    Molecule molecule;
    RunDeck deck;
};

Input read_input(Io& io);

// Rejects decks the geometry can not serve (run mode, group, atom numbers,
// file name), each with one message record and the plain stop.
void check_deck(Sink& out, const Molecule& molecule, const RunDeck& deck);

}  // namespace adductprep
