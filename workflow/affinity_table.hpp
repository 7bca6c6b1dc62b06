#pragma once
// affinities.csv: a comment line on what the numbers are, the header, one
// row per reaction.
#include <string>
#include <vector>

#include "workflow/reaction_energies.hpp"

namespace adductprep {

std::string affinity_table_text(const std::vector<Reaction>& reactions);

// A double in fixed notation with `decimals` digits, through std::to_chars.
std::string fixed_text(double value, int decimals);

}  // namespace adductprep
