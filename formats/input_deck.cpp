#include "formats/input_deck.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "formats/error.hpp"
#include "formats/list_read.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

std::span<char> field(std::string& text) { return {text.data(), text.size()}; }

// Room for the atoms. The count is not trusted for memory: when the size of
// the input is known, the atoms are at most one per two bytes left (each
// read takes a line with a value or a slash), and the arrays are sized once;
// otherwise (a pipe) they start at 65536 atoms and grow as the lines come.
void reserve_atoms(LineSource& input, Molecule& molecule, std::int32_t atom_count) {
    const auto count = static_cast<std::size_t>(std::max(atom_count, 0));
    constexpr std::size_t first_reservation = std::size_t{1} << 16;
    std::size_t atoms = std::min(count, first_reservation);
    if (const auto left = bytes_left(input)) atoms = std::min(count, *left / 2 + 1);
    try {
        molecule.symbols.reserve(atoms);
        molecule.positions.reserve(atoms);
        molecule.elements.reserve(atoms);
    } catch (const std::bad_alloc&) {
        // Not even the bound fits: grow as the lines come.
        atoms = std::min(count, first_reservation);
        molecule.symbols.reserve(atoms);
        molecule.positions.reserve(atoms);
        molecule.elements.reserve(atoms);
    }
}

// What was being read, so that a deck shifted by a line shows as one: a
// label met where the processor count belongs names both.
void add_item(Error& error, std::string_view item) {
    error.reason += " while reading ";
    error.reason += item;
}

// The values the user counts: the atom count, then the eight after the atoms.
constexpr int deck_value_count = 9;

std::string deck_value(std::string_view name, int number) {
    std::string item = "the ";
    item += name;
    item += " (deck value ";
    item += decimal(number);
    item += " of ";
    item += decimal(deck_value_count);
    item += ')';
    return item;
}

// Each read below returns what stopped it, nothing when it went well.
std::optional<Error> read_value(LineSource& source, std::initializer_list<Field> fields, std::string_view name,
                                int number) {
    auto problem = free_form_read(source, fields);
    if (problem) add_item(*problem, deck_value(name, number));
    return problem;
}

// A line read for its place only: a title, a label or a blank line.
std::optional<Error> read_line(LineSource& source, std::string_view item) {
    auto problem = skip_line(source);
    if (problem) add_item(*problem, item);
    return problem;
}

// A plain .xyz file ends here: say that the deck is what is missing.
std::optional<Error> read_first_deck_line(LineSource& source) {
    auto problem = skip_line(source);
    if (!problem) return problem;
    if (problem->kind == ErrorKind::end_of_file) {
        problem->reason += ": the 17-line control deck after the molecule is missing";
    } else {
        add_item(*problem, "the label before the run mode");
    }
    return problem;
}

// Room enough to show a cut value as a diagnostic shows any value: 40
// bytes, and one more to know that there were more.
constexpr std::size_t read_width = 41;

// A text value into its fixed-width field. The value is read wider than the
// field, so that a cut that drops more than blanks is reported, as it was
// read and as it is used.
std::optional<Error> read_text_value(LineSource& source, std::string& field_text, std::string_view name, int number,
                                     std::vector<std::string>& warnings) {
    std::string wide(std::max(read_width, field_text.size()), ' ');
    wide.replace(0, field_text.size(), field_text);
    if (auto problem = read_value(source, {field(wide)}, name, number)) return problem;
    const std::size_t width = field_text.size();
    field_text = wide.substr(0, width);
    const std::size_t last = wide.find_last_not_of(' ');
    if (last == std::string::npos || last < width) return std::nullopt;
    warnings.push_back(std::string(name) + " " + quoted_escaped(std::string_view(wide).substr(0, last + 1)) +
                       " cut to " + decimal(width) + " characters: " + quoted_escaped(field_text));
    return std::nullopt;
}

std::optional<Error> read_atoms(LineSource& input, Molecule& molecule, std::int32_t atom_count) {
    reserve_atoms(input, molecule, atom_count);
    for (std::int32_t i = 0; i < atom_count; ++i) {
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        if (auto problem = read_atom_line(input, std::span<char>(symbol), xyz)) {
            add_item(*problem, "atom " + decimal(i + 1) + " of " + decimal(atom_count));
            return problem;
        }
        add_atom(molecule, symbol, xyz);
    }
    return std::nullopt;
}

}  // namespace

std::variant<Input, Error> read_input(LineSource& source) {
    Input input;
    Molecule& molecule = input.molecule;
    Deck& deck = input.deck;
    deck.site_atom = 0;
    deck.removal_atom = 0;
    // The reads in order; the first that does not go well stops the rest.
    const std::function<std::optional<Error>()> reads[] = {
        [&] { return read_value(source, {&input.stated_atom_count}, "atom count", 1); },
        [&] { return read_line(source, "the title line"); },
        [&] { return read_atoms(source, molecule, input.stated_atom_count); },
        [&] { return read_first_deck_line(source); },
        [&] { return read_value(source, {&deck.run_mode}, "run mode", 2); },
        [&] { return read_line(source, "the line after the run mode"); },
        [&] { return read_line(source, "the label before the site atom"); },
        [&] { return read_value(source, {&deck.site_atom}, "site atom", 3); },
        [&] { return read_line(source, "the line after the site atom"); },
        [&] { return read_line(source, "the label before the removal atom"); },
        [&] { return read_value(source, {&deck.removal_atom}, "removal atom", 4); },
        [&] { return read_line(source, "the line after the removal atom"); },
        [&] { return read_line(source, "the label before the group"); },
        [&] { return read_text_value(source, deck.group, "group", 5, input.warnings); },
        [&] { return read_line(source, "the line after the group"); },
        [&] { return read_line(source, "the label before the file names"); },
        [&] { return read_text_value(source, deck.job_name, "job file name", 6, input.warnings); },
        [&] { return read_text_value(source, deck.checkpoint_name, "checkpoint file name", 7, input.warnings); },
        [&] { return read_value(source, {&deck.processor_count}, "processor count", 8); },
        [&] { return read_value(source, {&deck.solvent_model}, "solvent model", 9); },
    };
    for (const auto& read : reads) {
        if (auto problem = read()) return std::move(*problem);
    }
    return input;
}

Request request_of(const Deck& deck, bool bare_sites) {
    Request request;
    request.run_mode = deck.run_mode;
    request.site_atom = deck.site_atom;
    request.removal_atom = deck.removal_atom;
    request.group = group_named(deck.group);
    request.group_name = deck.group;
    request.bare_sites = bare_sites;
    return request;
}

}  // namespace adductprep
