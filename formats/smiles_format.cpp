/*
 * Reads a SMILES file line by line through the RDKit embedder in the settings. Each readable line
 * becomes one molecule: the first conformer gives its atoms, the other conformers and any
 * separately returned first embedding become `other_conformers`, and every coordinate is rounded
 * to four decimals. An unreadable line is added to `skipped` and reading goes on.
 */
#include "formats/smiles_format.hpp"

#include <charconv>

#include "formats/embedding.hpp"
#include "formats/reader_lines.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

constexpr std::string_view label = "SMILES";

// A coordinate to the four decimals of a MOL file's atom line, rounded as
// printf's %10.4f rounds: a SMILES gives the same job files as the SDF file
// RDKit writes from the same embedding, and the last bits of the force
// field's arithmetic never reach a job file.
double four_decimals(double value) {
    char buffer[64];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    double rounded = value;
    // The value goes through text and back, so the double is exactly the one a four-decimal file
    // would read. For example, 1.23456 becomes 1.2346. If parsing fails, the value stays
    // unrounded.
    std::from_chars(buffer, printed.ptr, rounded);
    return rounded;
}

Vec3 rounded(Vec3 p) { return Vec3{four_decimals(p.x), four_decimals(p.y), four_decimals(p.z)}; }

std::string note_of(const Embedding& embedding) {
    if (embedding.force_field == "MMFF94") return {};
    // An empty force field name means no force field optimised the geometry.
    if (embedding.force_field.empty()) return "neither MMFF94 nor UFF has parameters for it: the ETKDG geometry as embedded";
    return "optimised with " + embedding.force_field + " (MMFF94 has no parameters for it)";
}

}  // namespace

MoleculeFile read_smiles(std::string_view name, std::string_view text, const ReadSettings& settings) {
    MoleculeFile file;
    if (settings.embed == nullptr) {
        file.error = Error{0, quoted_name(name) + ": SMILES can not be read without RDKit's library",
                           ErrorKind::unreadable_input, std::string(name)};
        return file;
    }
    // Zero or a negative count selects the default of 10 conformers.
    const std::int32_t conformers = settings.conformers > 0 ? settings.conformers : default_smiles_conformers;
    TextLines lines{text};
    while (const auto line = take_line(lines)) {
        const std::string_view content = trimmed(*line);
        // Lines are trimmed before the '#' test, so a comment may be indented.
        if (content.empty() || content.front() == '#') continue;
        std::string_view rest = content;
        const std::string_view smiles = next_word(rest);
        // The name is everything after the first word, so it may hold inner blanks. It is empty
        // when the line has only the SMILES.
        const std::string_view molecule_name = trimmed(rest);
        const auto fail = [&](const std::string& reason) {
            // take_line has already counted this line, so lines.number is the SMILES's own line.
            file.skipped.push_back(Error{lines.number, failure_message(name, label, Error{lines.number, reason}),
                                         ErrorKind::unreadable_input, std::string(name)});
        };
        const Embedding embedding = settings.embed(smiles, conformers);
        if (embedding.error) {
            fail("RDKit can not make a molecule of " + found(smiles) + ": " + *embedding.error);
            continue;
        }
        ReadMolecule read;
        // A successful embedding must hold at least one conformer, and the first one becomes the
        // molecule.
        const EmbeddedConformer& lowest = embedding.conformers.front();
        for (std::size_t i = 0; i < embedding.atomic_numbers.size(); ++i) {
            const Vec3 p = lowest.positions[i];
            add_atom(read.molecule, symbol_of_number(embedding.atomic_numbers[i]), rounded(p));
        }
        const auto add_conformer = [&](const EmbeddedConformer& conformer) {
            std::vector<Vec3>& positions = read.other_conformers.emplace_back();
            for (const Vec3& p : conformer.positions) positions.push_back(rounded(p));
        };
        for (std::size_t k = 1; k < embedding.conformers.size(); ++k) add_conformer(embedding.conformers[k]);
        // The first embedding comes after all the other conformers, so its position in the list
        // follows how many there are.
        if (embedding.first_embedded) add_conformer(*embedding.first_embedded);
        read.title = std::string(molecule_name);
        read.name = std::string(molecule_name);
        read.charge = embedding.charge;
        read.first_line = lines.number;
        read.note = note_of(embedding);
        file.molecules.push_back(std::move(read));
    }
    // Only a file with nothing but blank and comment lines fails as a whole. A file whose every
    // line failed returns its `skipped` entries and no error.
    if (file.molecules.empty() && file.skipped.empty()) {
        file.error = Error{0, quoted_name(name) + ": no molecule in the file (read as SMILES)", ErrorKind::unreadable_input,
                           std::string(name)};
    }
    return file;
}

}  // namespace adductprep
