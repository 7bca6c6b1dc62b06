#pragma once
// Molecules in XYZ form, one after another in a file: a count line, a
// comment line and one line per atom, each atom line read as the deck's
// atom lines are read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/molecule.hpp"

namespace adductprep {

struct XyzMolecule {
    Molecule molecule;
    std::string comment;  // the comment line, blanks around it dropped
    long count_line = 0;  // 1-based line of the count in the file
};

struct XyzFile {
    std::vector<XyzMolecule> molecules;
    std::optional<std::string> error;  // names the file, the line and the reason; no molecules then
};

// Every molecule of `text`, the content of the file called `name` in the
// messages. Blank lines after the last molecule are allowed; a count that is
// not a positive integer, a missing line or an atom line that does not read
// is an error for the whole file.
XyzFile read_xyz(std::string_view name, std::string text);

}  // namespace adductprep
