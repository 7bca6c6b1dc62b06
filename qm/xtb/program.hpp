#pragma once
// xtb as a program of qm/program.hpp: one GFN2-xTB optimisation per job
// file (qm/xtb/xtb_job_file.hpp), its standard output read by
// qm/xtb/xtb_output.hpp - the same reading the relaxations of
// `scan --relax` use.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "qm/program.hpp"
#include "qm/xtb/xtb_job_file.hpp"
#include "qm/xtb/xtb_output.hpp"

namespace adductprep {

// Its standard output, sent to name.out.
inline constexpr std::array<std::string_view, 1> xtb_output_extensions{".out"};

// One optimisation: its energy is the gas-phase one, or the solvent one when
// the settings ask for ALPB; xtb computes no frequencies in it. Its
// "final structure" is the optimised geometry.
inline constexpr std::array<std::size_t, 0> xtb_gas_thermochemistry{};
inline constexpr std::array<std::string_view, 1> xtb_solvent_models{"alpb"};

inline constexpr Program xtb_job_program{
    .name = "xtb",
    .executable = "xtb",
    .job_extension = ".xyz",
    .output_extensions = xtb_output_extensions,
    .plan = {.job_count = 1,
             .gas_energy = 0,
             .solvent_energy = 0,
             .gas_thermochemistry = xtb_gas_thermochemistry,
             .solvent_thermochemistry = std::nullopt,
             .final_geometry = 0},
    .capabilities = {.solvent_models = xtb_solvent_models, .frequencies = false, .memory_example = ""},
    // One job, in THF or not as the settings ask: the same job for both.
    .gas_job = "job 1",
    .solvent_job = "job 1",
    .energy_line = "TOTAL ENERGY",
    .scratch_variable = "",
    // The rest of the command line stands in the job file's comment line.
    .job_input = "\"$job\" $(sed -n 2p \"$job\")",
    .position_fits = xtb_position_fits,
    .title_text = xtb_title_text,
    .write_job = write_xtb_job,
    .read_output = read_xtb_output,
    .read_output_file = read_xtb_output_file,
    .read_job_facts = read_xtb_job_facts,
    .read_job_geometry = read_xtb_job_geometry,
    .read_resources = read_xtb_job_resources,
    .is_memory_size = xtb_memory_size,
    .settings_problem = xtb_settings_problem,
};

}  // namespace adductprep
