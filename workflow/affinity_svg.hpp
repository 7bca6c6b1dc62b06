#pragma once
// affinities.svg: for each group, the sites of every molecule ranked by
// affinity as horizontal bars, gas phase and THF side by side.
#include <string>
#include <vector>

#include "workflow/reaction_energies.hpp"

namespace adductprep {

// Adduct rows with status ok are drawn; the others are counted in a note.
std::string affinity_svg_text(const std::vector<Reaction>& reactions);

}  // namespace adductprep
