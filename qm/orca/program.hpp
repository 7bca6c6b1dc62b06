#pragma once
// ORCA as a program of qm/program.hpp: one input of three jobs joined by
// $new_job (qm/orca/orca_job.hpp), run as `orca name.inp > name.out`, its
// output read by qm/orca/orca_output.hpp.
#include <array>
#include <string_view>

#include "qm/orca/orca_job.hpp"
#include "qm/orca/orca_output.hpp"
#include "qm/program.hpp"

namespace adductprep {

inline constexpr std::array<std::string_view, 2> orca_output_extensions{".out", ".log"};

// Job 2 (the constrained re-optimisation) gives the gas-phase energy and,
// with --freq, the thermochemistry; job 3 the solvent energy. Job 2's last
// coordinates are the final geometry.
inline constexpr std::array<std::size_t, 1> orca_gas_thermochemistry{1};
// CPCM, and SMD on top of it.
inline constexpr std::array<std::string_view, 2> orca_solvent_models{"pcm", "smd"};

inline constexpr Program orca_program{
    .name = "orca",
    .executable = "orca",
    .job_extension = ".inp",
    .output_extensions = orca_output_extensions,
    .plan = {.job_count = 3,
             .gas_energy = 1,
             .solvent_energy = 2,
             .gas_thermochemistry = orca_gas_thermochemistry,
             .solvent_thermochemistry = std::nullopt,
             .final_geometry = 1},
    .capabilities = {.solvent_models = orca_solvent_models, .frequencies = true, .memory_example = "500MB or 8GB"},
    .gas_job = "job 2",
    .solvent_job = "job 3",
    .energy_line = "FINAL SINGLE POINT ENERGY",
    .scratch_variable = "",
    .job_input = "\"$job\"",
    .position_fits = orca_position_fits,
    .title_text = orca_title_text,
    .write_job = write_orca_job,
    .read_output = read_orca_output,
    .read_output_file = read_orca_output_file,
    .read_job_facts = read_orca_job_facts,
    .read_job_geometry = read_orca_job_geometry,
    .read_resources = read_orca_job_resources,
    .is_memory_size = orca_memory_size,
    .settings_problem = orca_settings_problem,
};

}  // namespace adductprep
