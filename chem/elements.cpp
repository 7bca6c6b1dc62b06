#include "chem/elements.hpp"

#include <array>

namespace adductprep {

namespace {

// Both characters of a blank-padded symbol as one number, so the lookup is
// one comparison per table entry.
constexpr unsigned key(char first, char second) {
    return static_cast<unsigned>(static_cast<unsigned char>(first)) << 8 | static_cast<unsigned char>(second);
}

constexpr std::array<unsigned, element_symbols.size()> symbol_keys = [] {
    std::array<unsigned, element_symbols.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = key(element_symbols[i][0], element_symbols[i][1]);
    return keys;
}();

}  // namespace

Element element_of(std::string_view symbol) {
    // Trailing blanks do not count: "H", "H " and "H  " are the same symbol.
    while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
    if (symbol.empty() || symbol.size() > 2) return Element::other;
    const unsigned wanted = key(symbol[0], symbol.size() == 2 ? symbol[1] : ' ');
    for (std::size_t i = 0; i < symbol_keys.size(); ++i) {
        if (symbol_keys[i] == wanted) return static_cast<Element>(i);
    }
    return Element::other;
}

}  // namespace adductprep
