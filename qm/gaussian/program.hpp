#pragma once
// Gaussian as a program of qm/program.hpp: a file of three jobs joined by
// --Link1-- (the built geometry, a re-optimisation from the checkpoint, a THF
// solvation), run as `g16 < name.com > name.log`.
#include <array>
#include <cstddef>
#include <string_view>

#include "qm/gaussian/job_file.hpp"
#include "qm/gaussian/job_geometry.hpp"
#include "qm/gaussian/output_log.hpp"
#include "qm/gaussian/output_log_file.hpp"
#include "qm/gaussian/resources.hpp"
#include "qm/program.hpp"

namespace adductprep {

// A run from the command line writes name.log; some sites' wrappers write name.out.
inline constexpr std::array<std::string_view, 2> gaussian_output_extensions{".log", ".out"};

// Job 2 (the re-optimisation) gives the gas-phase energy, job 3 the THF one;
// frequencies may run in job 2 or, failing that, job 1. Job 2's last
// orientation block is the final geometry (job 3 does not move the atoms).
inline constexpr std::array<std::size_t, 2> gaussian_gas_thermochemistry{1, 0};
// The models of scrf=: polarisable continuum and SMD.
inline constexpr std::array<std::string_view, 2> gaussian_solvent_models{"pcm", "smd"};

inline constexpr Program gaussian_program{
    .name = "gaussian",
    .executable = "g16",
    .job_extension = ".com",
    .output_extensions = gaussian_output_extensions,
    .plan = {.job_count = 3,
             .gas_energy = 1,
             .solvent_energy = 2,
             .gas_thermochemistry = gaussian_gas_thermochemistry,
             .solvent_thermochemistry = 2,
             .final_geometry = 1},
    .capabilities = {.solvent_models = gaussian_solvent_models, .frequencies = true, .methods = true, .memory_example = "500MB or 8GB"},
    .gas_job = "job 2",
    .solvent_job = "job 3",
    .energy_line = "SCF Done",
    .scratch_variable = "GAUSS_SCRDIR",
    .job_input = "< \"$job\"",
    .position_fits = fits_job_field,
    .title_text = gaussian_title_text,
    .write_job = write_job_text,
    .read_output = read_output_log,
    .read_output_file = read_output_log_file,
    .read_job_facts = read_job_text,
    .read_job_geometry = read_job_geometry,
    .read_resources = read_job_resources,
    .is_memory_size = is_memory_size,
    .settings_problem = gaussian_settings_problem,
};

}  // namespace adductprep
