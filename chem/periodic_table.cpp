#include "chem/periodic_table.hpp"

namespace adductprep {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int atomic_number(std::string_view symbol) {
    while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
    if (symbol.empty() || symbol.size() > 2) return 0;
    for (int number = 1; number <= heaviest_element; ++number) {
        const std::string_view known = symbols_by_number[static_cast<std::size_t>(number)];
        if (known.size() != symbol.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size(); ++i) same = same && lower(known[i]) == lower(symbol[i]);
        if (same) return number;
    }
    return 0;
}

}  // namespace adductprep
