#pragma once
// A molecule as the chemistry sees it: element symbols as read, positions in
// Angstrom and the symbols looked up once in the element tables.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chem/elements.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

// Element symbol as read: two characters, blank-padded, letter case kept.
using Symbol = std::array<char, 2>;

inline std::string_view text(const Symbol& symbol) { return {symbol.data(), symbol.size()}; }

// The three lists run in step, one entry per atom; add_atom keeps them so.
struct Molecule {
    std::vector<Symbol> symbols;     // atom i is entry i - 1
    std::vector<Vec3> positions;     // placement may move the site's hydrogens
    std::vector<Element> elements;   // `symbols` looked up in the element tables
};

// Atoms are numbered 1 to the count.
inline std::int32_t atom_count(const Molecule& molecule) {
    return static_cast<std::int32_t>(molecule.positions.size());
}

// Appends one atom: symbol, position and element together.
inline void add_atom(Molecule& molecule, Symbol symbol, Vec3 position) {
    molecule.symbols.push_back(symbol);
    molecule.positions.push_back(position);
    molecule.elements.push_back(element_of(text(symbol)));
}

inline Vec3 position(const Molecule& molecule, std::int32_t atom) {
    return molecule.positions[static_cast<std::size_t>(atom - 1)];
}

inline Symbol symbol(const Molecule& molecule, std::int32_t atom) {
    return molecule.symbols[static_cast<std::size_t>(atom - 1)];
}

inline Element element(const Molecule& molecule, std::int32_t atom) {
    return molecule.elements[static_cast<std::size_t>(atom - 1)];
}

}  // namespace adductprep
