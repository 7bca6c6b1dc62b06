#pragma once
// The elements the tables know, as indices into every table. Symbols are two
// characters, blank-padded, compared case-sensitively: "cl" and "CL" are
// `Element::other`.
#include <array>
#include <cstddef>
#include <string_view>

namespace adductprep {

// The first ten are the elements of the bond-length limit table, in its order.
enum class Element : unsigned char { H, B, C, N, O, F, Si, P, S, Cl, Br, other };

inline constexpr std::size_t element_count = 12;
inline constexpr std::size_t bonded_element_count = 10;  // H to Cl

inline constexpr std::array<std::string_view, element_count - 1> element_symbols = {
    "H ", "B ", "C ", "N ", "O ", "F ", "Si", "P ", "S ", "Cl", "Br"};

// The element of a symbol of one or two characters ("H" and "H " are the same).
Element element_of(std::string_view symbol);

constexpr std::size_t index(Element e) { return static_cast<std::size_t>(e); }

}  // namespace adductprep
