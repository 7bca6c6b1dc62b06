#include "text/input_deck.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "text/list_read.hpp"

namespace adductprep {

namespace {

std::span<char> field(std::string& text) { return {text.data(), text.size()}; }

// Room for the atoms. The count is not trusted for memory: when the size of
// the input is known, the atoms are at most one per two bytes left (each
// read takes a line with a value or a slash), and the arrays are sized once;
// otherwise (a pipe) they start at 65536 atoms and grow as the lines come.
void reserve_atoms(LineSource& input, Molecule& molecule) {
    const auto count = static_cast<std::size_t>(std::max(molecule.atom_count, 0));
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

void read_atoms(LineSource& input, Molecule& molecule) {
    reserve_atoms(input, molecule);
    for (std::int32_t i = 0; i < molecule.atom_count; ++i) {
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        read_atom_line(input, std::span<char>(symbol), xyz);
        add_atom(molecule, symbol, xyz);
    }
}

}  // namespace

Input read_input(LineSource& source) {
    Input input;
    Molecule& molecule = input.molecule;
    Deck& deck = input.deck;
    free_form_read(source, {&molecule.atom_count});
    skip_line(source);  // title of the molecule
    read_atoms(source, molecule);
    skip_line(source);
    free_form_read(source, {&deck.run_mode});
    skip_line(source);
    deck.site_atom = 0;
    deck.removal_atom = 0;
    skip_line(source);
    free_form_read(source, {&deck.site_atom});
    skip_line(source);
    skip_line(source);
    free_form_read(source, {&deck.removal_atom});
    skip_line(source);
    skip_line(source);
    free_form_read(source, {field(deck.group)});
    skip_line(source);
    skip_line(source);
    free_form_read(source, {field(deck.job_name)});
    free_form_read(source, {field(deck.checkpoint_name)});
    free_form_read(source, {&deck.processor_count});
    free_form_read(source, {&deck.solvent_model});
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
