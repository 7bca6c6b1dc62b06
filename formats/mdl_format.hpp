#pragma once
// Molecules in the MDL connection-table forms: a MOL file (one record) and an
// SDF file (records each ended by a "$$$$" line), in the V2000 (fixed
// columns) and V3000 ("M  V30" lines) layouts.
//
// Of each record the reader takes the title line (the first), the atoms'
// coordinates and elements, and their formal charges: in V2000 the charge
// column of the atom block, or the "M  CHG" lines, which supersede it when
// there are any; in V3000 the CHG= properties. The bond block is read past
// and not used: the chemistry finds bonds from distances with its own
// limits, and a bond order would change none of its choices. Everything
// after "M  END" (SDF data items) is ignored.
#include <string_view>

#include "formats/molecule_file.hpp"

namespace adductprep {

// The same reader under two names, so that the messages name the format the
// file was taken for.
MoleculeFile read_mol(std::string_view name, std::string_view text);
MoleculeFile read_sdf(std::string_view name, std::string_view text);

}  // namespace adductprep
