/*
 * Reads XYZ molecules strictly, with problems returned as Error values rather than thrown.
 * read_xyz walks the text with one TextLines cursor, and read_molecule takes from it, in order,
 * the count line (blank lines before it passed over), the comment line and exactly count atom
 * lines. comment_charge and read_atom turn those lines into a charge and atoms. The first Error
 * from any of them ends the whole file: read_xyz drops every molecule already read and builds its
 * message with failure_message from the file's name, the label and the failure.
 */
#include "formats/xyz_format.hpp"

#include <limits>
#include <optional>
#include <variant>

#include "chem/periodic_table.hpp"
#include "formats/reader_lines.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

constexpr std::string_view label = "XYZ";

bool all_digits(std::string_view field) {
    if (field.empty()) return false;
    for (const char c : field) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The element an atom line starts with: a symbol in any letter case or an
// atomic number; 0 when it is neither.
int element_number(std::string_view field) {
    // Only an all-digit field is taken as an atomic number, so "+6" or "-1" reach atomic_number as
    // symbols; a digit field outside 1..heaviest_element, or too long for strict_integer, gives 0.
    if (!all_digits(field)) return atomic_number(field);
    const auto number = strict_integer(field);
    return number && *number >= 1 && *number <= heaviest_element ? static_cast<int>(*number) : 0;
}

// A hint for the deck's forms, which an XYZ file often meets when a deck's
// molecule is cut out of it by hand.
std::string deck_hint(std::string_view field) {
    // The first hint found wins: a field holding both a slash and a comma gets only the slash
    // hint.
    if (field.find('/') != std::string_view::npos) return " (a slash ends a record only in a deck, not in XYZ)";
    if (field.find('*') != std::string_view::npos) return " (a repeat count is deck syntax, not XYZ)";
    if (field.find(',') != std::string_view::npos) return " (commas separate values only in a deck; XYZ uses blanks)";
    return {};
}

// Adds the atom of `line` to `molecule`; the problem when the line is none.
std::optional<Error> read_atom(Molecule& molecule, std::string_view line, long line_number, std::int64_t atom,
                               std::int64_t count) {
    // Prefix of every message for this line, e.g. "atom 3 of 12: ".
    const std::string which = "atom " + decimal(atom) + " of " + decimal(count) + ": ";
    const std::vector<std::string_view> fields = words_of(line);
    if (fields.empty()) {
        return Error{line_number, which + "expected an element and x, y, z, found an empty line"};
    }
    const int number = element_number(fields[0]);
    if (number == 0) {
        return Error{line_number,
                    which + "expected an element symbol or atomic number, found " + found(fields[0]) +
                        deck_hint(fields[0])};
    }
    static constexpr std::string_view axes[] = {"x", "y", "z"};
    double xyz[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        // k counts the coordinates already read, so the line "C 1.0" stops at k == 1 and reports
        // "found only x". Fields after z are never looked at.
        if (k + 1 >= fields.size()) {
            return Error{line_number,
                        which + "expected x, y and z after the element, found " +
                            (k == 0 ? std::string("none") : "only " + std::string(k == 1 ? "x" : "x and y"))};
        }
        const std::string_view field = fields[k + 1];
        // strict_number refuses the deck's forms such as "1.0D0" or "2*0.0", which then get the
        // hint.
        const auto value = strict_number(field);
        if (!value) {
            return Error{line_number,
                        which + "expected a number for " + std::string(axes[k]) + ", found " + found(field) +
                            deck_hint(field)};
        }
        xyz[k] = *value;
    }
    // The atom is stored under symbol_of_number of the element number, not the field as written,
    // so a lower-case symbol and an atomic number go through the same path.
    add_atom(molecule, symbol_of_number(number), Vec3{xyz[0], xyz[1], xyz[2]});
    return std::nullopt;
}

// The value of a `charge=N` key in the comment line (blanks allowed around
// the equals sign, the value in double quotes or not, the key in any letter
// case); 0 without one.
std::variant<std::int32_t, Error> comment_charge(std::string_view comment, long line_number) {
    constexpr std::string_view key = "charge";
    std::optional<std::int32_t> charge;
    for (std::size_t i = 0; i + key.size() <= comment.size(); ++i) {
        // The key must start a word: in "surcharge=3" the byte before it is not blank, so it is
        // skipped.
        if (i > 0 && !is_blank(comment[i - 1])) continue;
        bool same = true;
        // Each comment byte is lowered before comparing with the lower-case key, so "Charge=" and
        // "CHARGE=" both match.
        for (std::size_t k = 0; k < key.size(); ++k) same = same && lower(comment[i + k]) == key[k];
        if (!same) continue;
        std::size_t j = i + key.size();
        while (j < comment.size() && is_blank(comment[j])) ++j;
        // "charge" not followed by an equals sign (after blanks) is plain text, e.g. "charge
        // state" or "charges=2", and is passed over.
        if (j >= comment.size() || comment[j] != '=') continue;  // the word, not the key
        ++j;
        while (j < comment.size() && is_blank(comment[j])) ++j;
        std::string_view value;
        // A quoted value runs to the next double quote, or to the end of the line when none closes
        // it. An unquoted one runs to the next blank.
        if (j < comment.size() && comment[j] == '"') {
            const auto close = comment.find('"', j + 1);
            value = comment.substr(j + 1, close == std::string_view::npos ? std::string_view::npos : close - j - 1);
        } else {
            std::size_t end = j;
            while (end < comment.size() && !is_blank(comment[end])) ++end;
            value = comment.substr(j, end - j);
        }
        const auto number = strict_integer(value);
        // An empty or non-integer value is an error, as is one outside -1073741824..1073741823,
        // half the int32 range either way.
        if (!number || *number < std::numeric_limits<std::int32_t>::min() / 2 ||
            *number > std::numeric_limits<std::int32_t>::max() / 2) {
            return Error{line_number,
                        "the comment line's charge= wants a whole number, found " + found(value)};
        }
        // Every occurrence is scanned: repeating the key with the same value is accepted, and two
        // different values are an error.
        if (charge && *charge != *number) {
            return Error{line_number, "the comment line gives charge= twice, with different values"};
        }
        charge = static_cast<std::int32_t>(*number);
    }
    return charge.value_or(0);
}

std::variant<ReadMolecule, Error> read_molecule(TextLines& lines) {
    std::string_view count_line;
    do {
        // read_xyz calls this only when only_blanks_left is false, so a non-blank line exists and
        // the dereference and the loop both end.
        count_line = *take_line(lines);  // the caller saw more than blanks left
    } while (trimmed(count_line).empty());
    ReadMolecule read;
    // The count's line number, quoted in later messages about missing lines.
    read.first_line = lines.number;
    const std::vector<std::string_view> fields = words_of(count_line);
    // The count must be the only word: "3 atoms" or "3 # water" is refused.
    const auto count = fields.size() == 1 ? strict_integer(fields[0]) : std::nullopt;
    if (!count) {
        return Error{lines.number,
                    "expected the atom count, a whole number alone on the line, found " +
                        found(trimmed(count_line))};
    }
    if (*count < 1) {
        return Error{lines.number, "the atom count " + decimal(*count) + " is not positive"};
    }
    // The count is read as int64 but must fit in int32.
    if (*count > std::numeric_limits<std::int32_t>::max()) {
        return Error{lines.number, "the atom count " + decimal(*count) + " is too large"};
    }
    // No line after the count means the text ended; lines.number is then the last line read.
    const auto comment = take_line(lines);
    if (!comment) {
        return Error{lines.number,
                    "the comment line after the atom count on line " + decimal(read.first_line) +
                        " is missing",
                    ErrorKind::end_of_file};
    }
    read.title = std::string(trimmed(*comment));
    const auto charge = comment_charge(*comment, lines.number);
    if (const Error* problem = std::get_if<Error>(&charge)) return *problem;
    read.charge = std::get<std::int32_t>(charge);
    // Atom lines are taken one by one with no blank-line skipping: a blank line inside the atoms
    // is reported by read_atom as an empty line.
    for (std::int64_t atom = 1; atom <= *count; ++atom) {
        const auto line = take_line(lines);
        if (!line) {
            return Error{lines.number,
                        "atom " + decimal(atom) + " of " + decimal(*count) + " is missing (count on line " +
                            decimal(read.first_line) + ")",
                        ErrorKind::end_of_file};
        }
        if (auto problem = read_atom(read.molecule, *line, lines.number, atom, *count)) return std::move(*problem);
    }
    return read;
}

}  // namespace

MoleculeFile read_xyz(std::string_view name, std::string_view text) {
    MoleculeFile file;
    TextLines lines{text};
    // Each pass starts only when something other than blanks and line ends is left, which is
    // read_molecule's precondition.
    while (!only_blanks_left(lines)) {
        auto read = read_molecule(lines);
        if (const Error* failure = std::get_if<Error>(&read)) {
            // All or nothing: molecules read before the failing one are dropped.
            file.molecules.clear();
            file.error = Error{failure->line, failure_message(name, label, *failure), ErrorKind::unreadable_input,
                               std::string(name)};
            return file;
        }
        file.molecules.push_back(std::move(std::get<ReadMolecule>(read)));
    }
    if (file.molecules.empty()) {
        file.error = Error{0, quoted_name(name) + ": no molecule in the file (read as XYZ)", ErrorKind::unreadable_input,
                           std::string(name)};
    }
    return file;
}

}  // namespace adductprep
