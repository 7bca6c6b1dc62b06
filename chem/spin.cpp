#include "chem/spin.hpp"

#include <array>
#include <cstddef>

namespace adductprep {

namespace {

// The elements in order of atomic number (Z = index + 1), hydrogen to
// oganesson, as in the IUPAC periodic table.
constexpr std::array<std::string_view, 118> periodic_table = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs",
    "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::int32_t> atomic_number(std::string_view symbol) {
    while (!symbol.empty() && symbol.front() == ' ') symbol.remove_prefix(1);
    while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
    if (symbol.empty()) return std::nullopt;
    for (std::size_t i = 0; i < periodic_table.size(); ++i) {
        if (same_letters(symbol, periodic_table[i])) return static_cast<std::int32_t>(i + 1);
    }
    return std::nullopt;
}

std::int32_t spin_multiplicity(const Outcome& geometry) {
    const Molecule& molecule = geometry.molecule;
    // Parity is all that matters, so the sum can not overflow in any molecule
    // the job file can hold.
    std::int64_t electrons = -static_cast<std::int64_t>(geometry.charge);
    for (std::int32_t atom = 1; atom <= molecule.atom_count; ++atom) {
        if (atom == geometry.removed_hydrogen) continue;
        const auto z = atomic_number(text(symbol(molecule, atom)));
        if (!z) return 1;
        electrons += *z;
    }
    for (const AddedAtom& added : geometry.added) {
        const auto z = atomic_number(added.symbol);
        if (!z) return 1;
        electrons += *z;
    }
    return electrons % 2 != 0 ? 2 : 1;
}

}  // namespace adductprep
