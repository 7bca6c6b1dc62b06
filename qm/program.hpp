#pragma once
// What the rest of the program knows of a quantum-chemistry program: one
// plain description per program (qm/programs.hpp lists them), filled in by the
// program's own folder (qm/gaussian/). Scan, collect and submit name files,
// write jobs, read outputs and size cluster tasks only through it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"
#include "formats/error.hpp"
#include "formats/sink.hpp"
// The types of what an output holds (jobs, energies, normal end, the
// thermochemistry) are still declared beside Gaussian's reader.
#include "qm/gaussian/output_log.hpp"

namespace adductprep {

// Everything of a job file that is not the geometry.
struct JobSettings {
    std::string checkpoint_name;       // as given (the deck's 25-column field)
    std::int32_t processor_count = 0;  // processors each job asks for
    std::int32_t solvent_model = 0;    // 1 PCM, 2 SMD, anything else: no solvation job's route
    std::string title = "Vuver Title";
    std::string method1 = "method1";   // words the user replaces with a method and basis
    std::string method2 = "method2";
    std::string memory = "500MB";      // memory each job asks for, as given (in the program's own units)
};

// What a job file asks for: the largest processor count and memory of its jobs.
struct JobResources {
    long cpus = 0;             // 0: no processor count given
    long long memory_mib = 0;  // 0: no memory given; rounded up to whole MiB
};

struct Program {
    std::string_view name;
    std::string_view executable;     // what a cluster task runs unless told otherwise
    std::string_view job_extension;  // of the job files, with its dot
    // Where the output of a job file is looked for, beside it with the job
    // file's stem: the first that exists is read. The first is also the
    // name a cluster task writes.
    std::span<const std::string_view> output_extensions;
    std::size_t job_count = 0;       // jobs in one job file
    // How the user is told which jobs give the gas-phase and the solvent
    // energy, e.g. in a table's comment or a chart's legend.
    std::string_view gas_job;
    std::string_view solvent_job;
    // The output line an energy is read from, as named in messages.
    std::string_view energy_line;

    // A position the job file can hold (the job file's number fields are
    // finite in width); the chemistry refuses a geometry with one that does not fit.
    bool (*position_fits)(Vec3) = nullptr;
    // The job file of a geometry that was not refused.
    void (*write_job)(Sink& sink, const Outcome& geometry, const JobSettings& settings) = nullptr;
    // What an output says about each of its jobs.
    OutputLog (*read_output)(std::string_view text) = nullptr;
    // What a job file (possibly edited by the user) asks for.
    std::variant<JobResources, Error> (*read_resources)(std::string_view job_file_text) = nullptr;
};

}  // namespace adductprep
