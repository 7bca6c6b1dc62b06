#pragma once
// Three-dimensional molecules from SMILES: RDKit parses the line, adds the
// hydrogens, embeds conformers with ETKDG (version 3) from a fixed seed and
// optimises each with MMFF94 (UFF where MMFF94 has no parameters). Only
// embedding.cpp sees RDKit's headers; this interface is plain values, so that
// the rest of the program compiles without them. embedding.cpp is a shared
// library of its own (adductprep-rdkit), loaded only when SMILES are read
// (io/plugin.hpp): the program does not load RDKit's libraries on every start.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/vec3.hpp"

namespace adductprep {

// The same seed for every molecule and every run: the same SMILES always
// gives the same geometry.
inline constexpr int embedding_seed = 20261214;
// Conformers closer than this (heavy atoms, Angstrom, after the best
// superposition) are one conformer; the higher in energy goes.
inline constexpr double duplicate_rmsd = 0.5;
// Conformers more than this above the lowest kept one are dropped (kJ/mol).
inline constexpr double conformer_window = 20.0;
// Force-field steps per conformer; enough for drug-sized molecules to converge.
inline constexpr int force_field_steps = 1000;

struct EmbeddedConformer {
    std::vector<Vec3> positions;  // Angstrom, one per atom in the molecule's order
    double energy = 0;            // force-field energy, kJ/mol
    std::int32_t number = 0;      // 1-based: the order ETKDG embedded them in
    bool converged = true;        // the force field stopped at a minimum
};

struct Embedding {
    std::vector<int> atomic_numbers;  // hydrogens added, after the atoms of the SMILES
    std::int32_t charge = 0;          // sum of the formal charges
    // Lowest first; duplicates and those outside the window are gone.
    std::vector<EmbeddedConformer> conformers;
    std::int32_t embedded = 0;      // conformers ETKDG made before pruning
    // The first conformer ETKDG made, when the pruning above dropped it (a
    // duplicate of a lower one, or outside the window). It is the geometry
    // a single embedding gives (ETKDG seeds each conformer from the seed and
    // its place, so the first of many is the one of one), kept aside so that
    // a search over the others never ends above what one conformer gives.
    std::optional<EmbeddedConformer> first_embedded;
    std::string force_field;        // "MMFF94", "UFF", or empty: none had parameters
    std::optional<std::string> error;  // RDKit's reason when the SMILES could not be read or embedded
};

// `conformers` at least 1. Never throws but for running out of memory.
Embedding embed_smiles(std::string_view smiles, std::int32_t conformers);

using SmilesEmbedder = Embedding (*)(std::string_view smiles, std::int32_t conformers);

// The library's one exported symbol with C linkage, found by name after
// loading: it hands out `embed_smiles`.
inline constexpr const char* embedder_symbol = "adductprep_smiles_embedder";

}  // namespace adductprep
