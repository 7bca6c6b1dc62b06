#pragma once
// Molecules as SMILES, one a line: the SMILES, then after blanks the
// molecule's name (the rest of the line). Lines whose first character other
// than a blank is '#', and blank lines, are passed over. Each molecule gets
// its hydrogens and 3D coordinates from RDKit (formats/embedding.hpp).
#include <cstdint>
#include <string_view>

#include "formats/molecule_file.hpp"

namespace adductprep {

// Conformers embedded for each SMILES unless --conformers says otherwise.
inline constexpr std::int32_t default_smiles_conformers = 10;

// The lowest-energy conformer of each line is the molecule (the others kept
// in `other_conformers`, for scan --relax); its charge is
// the sum of the formal charges. A line RDKit can not read or embed is one
// entry of `skipped` naming the file, the line and RDKit's reason; the other
// lines are read all the same.
MoleculeFile read_smiles(std::string_view name, std::string_view text, const ReadSettings& settings);

}  // namespace adductprep
