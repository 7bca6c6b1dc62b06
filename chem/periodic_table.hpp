#pragma once
// Every element by atomic number, for readers that meet symbols in any letter
// case or atomic numbers in place of symbols, and for electron counts.
#include <array>
#include <string_view>

namespace adductprep {

inline constexpr int heaviest_element = 118;

// Symbols by atomic number, 1 (H) to 118 (Og), as in the IUPAC Periodic Table
// of the Elements (version of 4 May 2022). Entry 0 is no element.
inline constexpr std::array<std::string_view, heaviest_element + 1> symbols_by_number = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As",
    "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho",
    "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md",
    "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

// The atomic number of a symbol of one or two letters in any letter case
// ("cl", "CL" and "Cl" are chlorine); trailing blanks do not count. 0 when it
// names no element.
int atomic_number(std::string_view symbol);

// "Cl" for 17; empty for a number that is no element.
constexpr std::string_view standard_symbol(int number) {
    return number >= 1 && number <= heaviest_element ? symbols_by_number[static_cast<std::size_t>(number)]
                                                     : std::string_view{};
}

}  // namespace adductprep
