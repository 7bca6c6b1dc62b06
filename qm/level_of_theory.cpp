#include "qm/level_of_theory.hpp"

#include <cctype>

#include "formats/text.hpp"

namespace adductprep {

std::optional<LevelOfTheory> level_of_theory(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return std::nullopt;
    if (text.find('/', slash + 1) != std::string_view::npos) return std::nullopt;
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return std::nullopt;
    return LevelOfTheory{lower_case(text.substr(0, slash)), lower_case(text.substr(slash + 1))};
}

}  // namespace adductprep
