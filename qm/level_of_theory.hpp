#pragma once
// A method given as METHOD/BASIS ("B3LYP/6-31G*", "HF/STO-3G"), the form
// every program's writer translates into its own words.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace adductprep {

struct LevelOfTheory {
    std::string method;  // lower case: "b3lyp", "hf", "wb97x-d"
    std::string basis;   // lower case: "6-31g*", "def2-svp"
};

// Both parts, lower case; nothing unless the text is one word with exactly
// one '/' and something on either side of it.
std::optional<LevelOfTheory> level_of_theory(std::string_view text);

// A name (method, basis set, dispersion correction, solvent) as METHOD/BASIS
// or an option gives it, lower case, and as one program writes it.
struct Spelling {
    std::string_view given;
    std::string_view written;
};

// The entry of `table` for `given`; nothing when the program has none.
template <std::size_t N>
const Spelling* spelled(const std::array<Spelling, N>& table, std::string_view given) {
    for (const Spelling& s : table)
        if (s.given == given) return &s;
    return nullptr;
}

// The names of a table joined by ", ", each as `name` spells it (&Spelling::given
// or &Spelling::written), for a message saying what a writer can write.
template <std::size_t N>
std::string names_of(const std::array<Spelling, N>& table, std::string_view Spelling::*name) {
    std::string out;
    for (const Spelling& s : table) {
        if (!out.empty()) out += ", ";
        out += s.*name;
    }
    return out;
}

}  // namespace adductprep
