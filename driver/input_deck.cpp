#include "driver/input_deck.hpp"

#include <algorithm>
#include <span>

#include "driver/list_read.hpp"
#include "driver/records.hpp"

namespace adductprep {

namespace {

std::span<char> field(std::string& text) { return {text.data(), text.size()}; }

// The atom arrays grow line by line: the count is not trusted for memory.
void read_atoms(Io& io, Molecule& molecule) {
    constexpr std::int32_t first_reservation = 1 << 16;
    molecule.ELEMENTS.reserve(static_cast<std::size_t>(std::clamp(molecule.atom_count, 0, first_reservation)));
    molecule.CART.reserve(molecule.ELEMENTS.capacity());
    for (std::int32_t i = 0; i < molecule.atom_count; ++i) {
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        free_form_read(io, {std::span<char>(symbol), &xyz.x, &xyz.y, &xyz.z});
        molecule.ELEMENTS.push_back(symbol);
        molecule.CART.push_back(xyz);
        molecule.element.push_back(element_of(text(symbol)));
    }
}

}  // namespace

Group group_of(std::string_view element_to_add) {
    constexpr std::string_view names[] = {"H", "Li", "BH3", "BF3"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (text_equal(element_to_add, names[i])) return static_cast<Group>(i);
    }
    return Group::unknown;
}

Input read_input(Io& io) {
    Input input;
    Molecule& molecule = input.molecule;
    RunDeck& deck = input.deck;
    free_form_read(io, {&molecule.atom_count});
    skip_line(io);  // title of the molecule
    read_atoms(io, molecule);
    skip_line(io);
    free_form_read(io, {&deck.run_mode});
    skip_line(io);
    deck.site_atom = 0;
    deck.removal_atom = 0;
    skip_line(io);
    free_form_read(io, {&deck.site_atom});
    skip_line(io);
    skip_line(io);
    free_form_read(io, {&deck.removal_atom});
    skip_line(io);
    skip_line(io);
    free_form_read(io, {field(deck.ELEMENTTOADD)});
    skip_line(io);
    skip_line(io);
    free_form_read(io, {field(deck.FILENAME)});
    free_form_read(io, {field(deck.CHKFILE)});
    free_form_read(io, {&deck.nproc_shared});
    free_form_read(io, {&deck.solvent_model});
    return input;
}

void check_deck(Sink& out, const Molecule& molecule, const RunDeck& deck) {
    if (deck.run_mode < 0 || deck.run_mode > 2) fatal(out, {"run mode must be 0, 1 or 2:", deck.run_mode});
    if (deck.run_mode != 1 && group_of(deck.ELEMENTTOADD) == Group::unknown) {
        fatal(out, {"unknown group to add: ", std::string_view(deck.ELEMENTTOADD)});
    }
    const auto out_of_range = [&](std::int32_t atom) { return atom < 1 || atom > molecule.atom_count; };
    if (molecule.atom_count >= 1) {
        if (out_of_range(deck.site_atom)) fatal(out, {"site atom out of range:", deck.site_atom});
        if (deck.run_mode != 0 && out_of_range(deck.removal_atom)) {
            fatal(out, {"removal atom out of range:", deck.removal_atom});
        }
    }
    if (deck.run_mode == 1 && deck.removal_atom != deck.site_atom) {
        fatal(out, {"run mode 1 needs the removal atom to be the site atom:", deck.removal_atom, deck.site_atom});
    }
    if (text_equal(deck.FILENAME, "")) fatal(out, {"job file name is blank"});
}

}  // namespace adductprep
