#pragma once
// NWChem as a program of qm/program.hpp: one input whose tasks run the three
// jobs in sequence (qm/nwchem/nwchem_job.hpp), run as one process,
// `nwchem name.nw > name.out`, its output read by qm/nwchem/nwchem_output.hpp.
#include <array>
#include <string_view>

#include "qm/nwchem/nwchem_job.hpp"
#include "qm/nwchem/nwchem_output.hpp"
#include "qm/program.hpp"

namespace adductprep {

inline constexpr std::array<std::string_view, 1> nwchem_output_extensions{".out"};

// Job 2 (the constrained re-optimisation, its frequency task with --freq)
// gives the gas-phase energy and thermochemistry; job 3 the COSMO energy.
// Job 2's last coordinates are the final geometry.
inline constexpr std::array<std::size_t, 1> nwchem_gas_thermochemistry{1};
// COSMO with the solvent's dielectric constant: a polarisable continuum.
inline constexpr std::array<std::string_view, 1> nwchem_solvent_models{"pcm"};

inline constexpr Program nwchem_program{
    .name = "nwchem",
    .executable = "nwchem",
    .job_extension = ".nw",
    .output_extensions = nwchem_output_extensions,
    .plan = {.job_count = 3,
             .gas_energy = 1,
             .solvent_energy = 2,
             .gas_thermochemistry = nwchem_gas_thermochemistry,
             .solvent_thermochemistry = std::nullopt,
             .final_geometry = 1},
    .capabilities = {.solvent_models = nwchem_solvent_models, .frequencies = true, .memory_example = "500MB or 8GB"},
    .gas_job = "job 2",
    .solvent_job = "job 3",
    .energy_line = "Total DFT energy",
    .scratch_variable = "",
    .job_input = "\"$job\"",
    .position_fits = nwchem_position_fits,
    .title_text = nwchem_title_text,
    .write_job = write_nwchem_job,
    .read_output = read_nwchem_output,
    .read_output_file = read_nwchem_output_file,
    .read_job_facts = read_nwchem_job_facts,
    .read_job_geometry = read_nwchem_job_geometry,
    .read_resources = read_nwchem_job_resources,
    .is_memory_size = nwchem_memory_size,
    .settings_problem = nwchem_settings_problem,
};

}  // namespace adductprep
