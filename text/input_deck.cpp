#include "text/input_deck.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "text/memory_hints.hpp"
#include "text/list_read.hpp"
#include "text/records.hpp"

namespace adductprep {

namespace {

std::span<char> field(std::string& text) { return {text.data(), text.size()}; }

// Room for the atoms. The count is not trusted for memory: when the size of
// the input is known, the atoms are at most one per two bytes left (each
// read takes a line with a value or a slash), and the arrays are sized once;
// otherwise (a pipe) they start at 65536 atoms and grow as the lines come.
void reserve_atoms(Io& io, Molecule& molecule) {
    const auto count = static_cast<std::size_t>(std::max(molecule.atom_count, 0));
    constexpr std::size_t first_reservation = std::size_t{1} << 16;
    std::size_t atoms = std::min(count, first_reservation);
    if (const auto left = bytes_left(io.input)) atoms = std::min(count, *left / 2 + 1);
    try {
        molecule.ELEMENTS.reserve(atoms);
        molecule.CART.reserve(atoms);
        molecule.element.reserve(atoms);
    } catch (const std::bad_alloc&) {
        // Not even the bound fits: grow as the lines come.
        atoms = std::min(count, first_reservation);
        molecule.ELEMENTS.reserve(atoms);
        molecule.CART.reserve(atoms);
        molecule.element.reserve(atoms);
    }
    prefer_huge_pages(molecule.CART.data(), molecule.CART.capacity() * sizeof(Vec3));
    prefer_huge_pages(molecule.ELEMENTS.data(), molecule.ELEMENTS.capacity() * sizeof(Symbol));
}

// Twice the room, when the input's size was not known. The coordinates move
// to memory that has had its hints before they are copied in.
void grow_atoms(Molecule& molecule) {
    const std::size_t atoms = std::max<std::size_t>(2 * molecule.CART.capacity(), 16);
    molecule.ELEMENTS.reserve(atoms);
    molecule.element.reserve(atoms);
    std::vector<Vec3> cart;
    cart.reserve(atoms);
    prefer_huge_pages(cart.data(), cart.capacity() * sizeof(Vec3));
    make_resident(cart.data(), molecule.CART.size() * sizeof(Vec3));
    cart.assign(molecule.CART.begin(), molecule.CART.end());
    molecule.CART = std::move(cart);
}

// The arrays' room is made resident a stretch of atoms ahead of the lines
// read, never more, so a count that the input does not bear out costs no
// memory.
constexpr std::size_t resident_stretch = std::size_t{1} << 16;

template <typename T>
void make_slots_resident(const std::vector<T>& array, std::size_t from, std::size_t to) {
    make_resident(array.data() + from, (to - from) * sizeof(T));
}

// The slots from `from` (the atoms read so far) to a stretch further;
// returns the end of what is now resident.
std::size_t make_atoms_resident(const Molecule& molecule, std::size_t from) {
    const std::size_t to = std::min(from + resident_stretch, molecule.CART.capacity());
    make_slots_resident(molecule.CART, from, to);
    make_slots_resident(molecule.ELEMENTS, from, std::min(to, molecule.ELEMENTS.capacity()));
    make_slots_resident(molecule.element, from, std::min(to, molecule.element.capacity()));
    return to;
}

void read_atoms(Io& io, Molecule& molecule) {
    reserve_atoms(io, molecule);
    std::size_t resident = 0;
    for (std::int32_t i = 0; i < molecule.atom_count; ++i) {
        Symbol symbol = {' ', ' '};
        Vec3 xyz;
        read_atom_line(io, std::span<char>(symbol), xyz);
        if (molecule.CART.size() == molecule.CART.capacity()) {
            grow_atoms(molecule);
            resident = molecule.CART.size();
        }
        if (molecule.CART.size() == resident) resident = make_atoms_resident(molecule, resident);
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
