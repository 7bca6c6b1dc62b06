/*
 * Reads XYZ molecules with the deck's free-form reader. read_xyz puts the text into a LineSource;
 * read_molecule reads the count with free_form_read, the comment with next_line and each atom with
 * read_atom_line. Any InputError thrown there ends the whole file. Because that reader names
 * standard input, naming_the_file puts the quoted file name in its place.
 */
#include "formats/xyz_reader.hpp"

#include <span>

#include "formats/input_error.hpp"
#include "formats/line_source.hpp"
#include "formats/list_read.hpp"

namespace adductprep {

namespace {

// Line feeds count as blanks here, so trailing empty lines end the loop in read_xyz.
bool only_blanks_left(const LineSource& source) {
    for (std::size_t i = source.pos; i < source.end; ++i) {
        const char c = source.buffer[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

std::string quoted(std::string_view name) {
    std::string shown;
    shown.reserve(name.size() + 2);
    shown += '\'';
    shown += name;
    shown += '\'';
    return shown;
}

// Drops spaces and tabs only; other bytes at the ends stay.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The reader's messages speak of standard input; here the input is a file.
std::string naming_the_file(std::string message, std::string_view name) {
    constexpr std::string_view said = "standard input";
    const auto at = message.find(said);
    const std::string shown = quoted(name);
    if (at == std::string::npos) return shown + ": " + message;
    return message.replace(at, said.size(), shown);
}

XyzMolecule read_molecule(LineSource& source, std::string_view name) {
    XyzMolecule xyz;
    free_form_read(source, {&xyz.molecule.atom_count});
    // The line counter right after the count is read is recorded as the count's line.
    xyz.count_line = source.lines_read;
    if (xyz.molecule.atom_count < 1) {
        throw InputError{status_syntax_error, quoted(name) + ", line " + std::to_string(source.lines_read) +
                                                  ": the atom count " + std::to_string(xyz.molecule.atom_count) +
                                                  " is not positive"};
    }
    const auto comment = next_line(source);
    if (!comment) {
        throw InputError{status_end_of_file, "end of file on standard input after line " +
                                                 std::to_string(source.lines_read) + ": the comment line is missing"};
    }
    xyz.comment = trimmed(*comment);
    for (std::int32_t i = 0; i < xyz.molecule.atom_count; ++i) {
        Symbol symbol = {' ', ' '};
        Vec3 position;
        read_atom_line(source, std::span<char>(symbol), position);
        add_atom(xyz.molecule, symbol, position);
    }
    return xyz;
}

}  // namespace

XyzFile read_xyz(std::string_view name, std::string text) {
    XyzFile file;
    LineSource source = lines_from_text(std::move(text));
    try {
        while (!only_blanks_left(source)) file.molecules.push_back(read_molecule(source, name));
    } catch (const InputError& error) {
        file.molecules.clear();
        file.error = naming_the_file(error.message, name);
    }
    // The "no molecule" message applies only when nothing failed and nothing was read.
    if (!file.error && file.molecules.empty()) file.error = quoted(name) + ": no molecule in the file";
    return file;
}

}  // namespace adductprep
