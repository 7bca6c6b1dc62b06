#pragma once
// The three-job input file: the built geometry, a re-optimisation from the
// checkpoint, and a solvation job in THF (PCM or SMD).
#include "app/io.hpp"
#include "chem/molecule.hpp"

namespace adductprep {

// The charge and multiplicity line: +1 for an added proton or lithium, -1
// for a removed hydrogen, always a singlet.
std::string charge_line(const RunDeck& deck, Group group, const RunState& state);

// Writes the job file named by FILENAME. A coordinate that is not finite is
// never written: the run stops with "degenerate geometry - can not place the
// group to add" before the file is opened.
void write_job_file(Io& io, const Molecule& molecule, const RunDeck& deck, const RunState& state);

}  // namespace adductprep
