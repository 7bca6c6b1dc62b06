#include "tables/elements.hpp"

namespace adductprep {

namespace {

// Trailing blanks do not count: "H", "H " and "H  " are the same symbol, and
// "h", " H" or "H" and a tab are none of the table's.
constexpr Element element_from(std::string_view symbol) {
    std::size_t size = symbol.size();
    while (size > 0 && symbol[size - 1] == ' ') --size;
    if (size == 1) {
        switch (symbol[0]) {
            case 'H': return Element::H;
            case 'B': return Element::B;
            case 'C': return Element::C;
            case 'N': return Element::N;
            case 'O': return Element::O;
            case 'F': return Element::F;
            case 'P': return Element::P;
            case 'S': return Element::S;
            default: return Element::other;
        }
    }
    if (size == 2) {
        const char first = symbol[0], second = symbol[1];
        if (first == 'S' && second == 'i') return Element::Si;
        if (first == 'C' && second == 'l') return Element::Cl;
        if (first == 'B' && second == 'r') return Element::Br;
    }
    return Element::other;
}

constexpr bool agrees_with_symbol_table() {
    for (std::size_t i = 0; i < element_symbols.size(); ++i) {
        if (element_from(element_symbols[i]) != static_cast<Element>(i)) return false;
        if (element_from(element_symbols[i].substr(0, element_symbols[i].find(' '))) != static_cast<Element>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(agrees_with_symbol_table());
static_assert(element_from("cl") == Element::other && element_from("CL") == Element::other);
static_assert(element_from("") == Element::other && element_from("  ") == Element::other);

}  // namespace

Element element_of(std::string_view symbol) { return element_from(symbol); }

}  // namespace adductprep
