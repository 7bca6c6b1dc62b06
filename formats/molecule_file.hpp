#pragma once
// Molecule files: one reader per format behind one small interface. A
// reader turns the whole text of a file into its molecules, each with its
// title and its own charge, or into one message naming the format, the file,
// the line and what was expected there. The formats are registered in one
// table (molecule_file.cpp), found by the name given to --format or by the
// file's extension.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chem/molecule.hpp"
#include "formats/embedding.hpp"
#include "formats/error.hpp"

namespace adductprep {

struct ReadMolecule {
    Molecule molecule;       // symbols in their usual capitalisation ("Cl")
    std::string title;       // XYZ comment or MOL title line, blanks around it dropped
    std::int32_t charge = 0; // the molecule's own charge
    // Unpaired electrons the file gives (MOL/SDF radicals); nothing: the
    // electron count decides (a singlet, or a doublet when odd).
    std::optional<std::int32_t> unpaired_electrons;
    long first_line = 0;     // 1-based line where the molecule starts in the file
    // The molecule's own name where the format gives one (SMILES); empty:
    // it is named after the file.
    std::string name;
    // What the reader did to the molecule that its rows should say (a SMILES
    // optimised with UFF, for one); empty for most.
    std::string note;
    // Further geometries of the same atoms in the same order (a SMILES's
    // other conformers, by force-field energy, lowest first; then the first
    // embedded when the pruning dropped it); `molecule` is the first. A
    // scan with --relax relaxes each and keeps the lowest. Empty for the one
    // geometry of an XYZ, MOL or SDF molecule.
    std::vector<std::vector<Vec3>> other_conformers;
};

struct MoleculeFile {
    std::vector<ReadMolecule> molecules;
    // Set: no molecules. Its reason is the whole message, its input the file.
    std::optional<Error> error;
    // Molecules of a line-per-molecule format (SMILES) that could not be
    // read, each with its whole message; the others are in `molecules`.
    std::vector<Error> skipped;
};

// What a reader may be asked beyond the text.
struct ReadSettings {
    // Conformers to embed for a molecule given without coordinates (0: the
    // format's default); formats with coordinates keep them as given.
    std::int32_t conformers = 0;
    // What turns a SMILES into 3D (RDKit's library, loaded when needed);
    // unset, SMILES are not read.
    SmilesEmbedder embed = nullptr;
};

// `name` is the file as the messages call it; `text` its whole content.
using MoleculeReader = MoleculeFile (*)(std::string_view name, std::string_view text, const ReadSettings& settings);

struct MoleculeFormat {
    std::string_view name;                       // as given to --format
    std::string_view label;                      // as the messages call it
    std::array<std::string_view, 2> extensions;  // lower case with the dot; empty entries unused
    MoleculeReader read;
};

std::span<const MoleculeFormat> molecule_formats();

// The format given to --format ("xyz", "mol", "sdf", "smi"), letter case aside.
const MoleculeFormat* format_named(std::string_view name);

// The format a file's extension stands for, letter case aside ("x.SDF").
const MoleculeFormat* format_of_path(std::string_view path);

// "xyz, mol, sdf or smi", for messages that ask for a format.
std::string format_names();

}  // namespace adductprep
