#include "formats/molecule_file.hpp"

#include "formats/mdl_format.hpp"
#include "formats/smiles_format.hpp"
#include "formats/text.hpp"
#include "formats/xyz_format.hpp"

namespace adductprep {

namespace {

// A format with coordinates: they are kept as given, whatever the settings.
template <MoleculeFile (*read)(std::string_view, std::string_view)>
MoleculeFile as_given(std::string_view name, std::string_view text, const ReadSettings&) {
    return read(name, text);
}

// Every format the program reads, in the order --help names them. A MOL file
// is one record of an SDF file: the same reader takes both.
constexpr MoleculeFormat formats[] = {
    {"xyz", "XYZ", {".xyz", ""}, as_given<read_xyz>},
    {"mol", "MOL", {".mol", ""}, as_given<read_mol>},
    {"sdf", "SDF", {".sdf", ".sd"}, as_given<read_sdf>},
    {"smi", "SMILES", {".smi", ".smiles"}, read_smiles},
};

}  // namespace

std::span<const MoleculeFormat> molecule_formats() { return formats; }

const MoleculeFormat* format_named(std::string_view name) {
    for (const MoleculeFormat& format : formats) {
        if (same_letters(name, format.name)) return &format;
    }
    return nullptr;
}

const MoleculeFormat* format_of_path(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return nullptr;
    const std::string_view extension = file.substr(dot);
    for (const MoleculeFormat& format : formats) {
        for (const std::string_view known : format.extensions) {
            if (!known.empty() && same_letters(extension, known)) return &format;
        }
    }
    return nullptr;
}

std::string format_names() {
    std::string names;
    const std::size_t count = std::size(formats);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += formats[i].name;
    }
    return names;
}

}  // namespace adductprep
