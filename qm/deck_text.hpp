#pragma once
// Small pieces shared by the writers and readers of the text-deck programs
// (qm/orca/, qm/nwchem/): the atoms a geometry writes, numbers in their
// shortest exact form, lines and words of a text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

struct DeckAtom {
    std::string symbol;  // "C", "Cl", "Li", ...
    int atomic_number = 0;
    Vec3 position;       // Angstrom
};

// The molecule's atoms less the removed hydrogen, then the added atoms.
std::vector<DeckAtom> deck_atoms(const Outcome& geometry);

// The bonded pairs of the atoms (0-based, first < second, in order): the
// bonds a constrained re-optimisation holds at their lengths.
std::vector<std::pair<int, int>> deck_bonds(const std::vector<DeckAtom>& atoms);

// The shortest text that reads back as exactly this value.
std::string shortest_number(double value);

// "  N  0.1 -2 3.25": an atom line of a Cartesian block.
std::string atom_line(const DeckAtom& atom);
// The same with its line end, appended to `out` (no string of its own per line).
void append_atom_line(std::string& out, const DeckAtom& atom);

// A memory size as "500MB" or "2GB" (any letter case; bytes, 1024-based):
// the whole MiB, or 0 when the text is not one.
long long memory_mib(std::string_view text);

}  // namespace adductprep
