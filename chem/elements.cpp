#include "chem/elements.hpp"

namespace adductprep {

Element element_of(std::string_view symbol) {
    // Trailing blanks do not count: "H", "H " and "H  " are the same symbol.
    while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
    if (symbol.empty() || symbol.size() > 2) return Element::other;
    for (std::size_t i = 0; i < element_symbols.size(); ++i) {
        std::string_view known = element_symbols[i];
        while (known.back() == ' ') known.remove_suffix(1);
        if (symbol == known) return static_cast<Element>(i);
    }
    return Element::other;
}

}  // namespace adductprep
