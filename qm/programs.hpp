#pragma once
// The quantum-chemistry programs this program writes jobs for, one line each.
#include <array>

#include "qm/gaussian/program.hpp"
#include "qm/program.hpp"

namespace adductprep {

inline constexpr std::array<const Program*, 1> programs{
    &gaussian_program,
};

// The program used when none is named: the first of the list.
inline const Program& default_program() { return *programs.front(); }

}  // namespace adductprep
