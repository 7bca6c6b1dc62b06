#include "tables/elements.hpp"

#include "driver/records.hpp"

namespace adductprep {

Element element_of(std::string_view symbol) {
    for (std::size_t i = 0; i < element_symbols.size(); ++i) {
        if (text_equal(symbol, element_symbols[i])) return static_cast<Element>(i);
    }
    return Element::other;
}

}  // namespace adductprep
