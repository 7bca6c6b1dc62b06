#pragma once
// Molecules in XYZ form, one after another in a file: a count line, a
// comment line and one line per atom (an element and x, y, z in Angstrom,
// other columns after them ignored). Read strictly: the deck's free-form
// syntax (a slash, a repeat count, commas, a D exponent) is no XYZ.
#include <string_view>

#include "formats/molecule_file.hpp"

namespace adductprep {

// The element of an atom line is a symbol in any letter case ("cl") or an
// atomic number ("17"). A `charge=N` key in the comment line (the
// extended-XYZ convention) gives the molecule's charge; without it the
// molecule is neutral. Blank lines between and after the molecules are
// passed over.
MoleculeFile read_xyz(std::string_view name, std::string_view text);

}  // namespace adductprep
