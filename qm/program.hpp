#pragma once
// What the rest of the program knows of a quantum-chemistry program: one
// plain description per program (qm/programs.hpp lists them), filled in by the
// program's own folder (qm/gaussian/, qm/xtb/). Scan, collect and submit
// name files, write jobs, read outputs and size cluster tasks only through it.
//
// A new program is a folder qm/<name>/ whose program.hpp fills in one of
// these (its functions in its own .cpp files, which the build finds by
// itself), one line in qm/programs.hpp, and its real outputs under
// tests/data/<name>/ (README.md, "How the code is laid out"). `scan
// --program <name>` then writes its jobs, and collect, submit and report
// find it by the manifest's program column.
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
#include "qm/job.hpp"
#include "qm/output.hpp"

namespace adductprep {

// Everything of a job file that is not the geometry.
struct JobSettings {
    std::string checkpoint_name;       // as given (the deck's 25-column field); empty: from job_name
    std::string job_name;              // the job file's stem, for the files a job keeps beside it
    std::int32_t processor_count = 0;  // processors each job asks for
    std::int32_t solvent_model = 0;    // 1 PCM, 2 SMD, anything else: no solvation job's route
    std::string title = "Vuver Title";
    std::string method1 = "method1";   // words the user replaces with a method and basis
    std::string method2 = "method2";
    std::string memory = "500MB";      // memory each job asks for, as given (in the program's own units)
    std::string solvent = "thf";       // of the solvation job: a name of qm/solvents.hpp
    bool frequencies = false;          // frequencies (and thermochemistry) in the second job
};

// What a job file asks for: the largest processor count and memory of its jobs.
struct JobResources {
    long cpus = 0;             // 0: no processor count given
    long long memory_mib = 0;  // 0: no memory given; rounded up to whole MiB
};

// What each job of a job file is for, by its place among the output's jobs
// (0 the first). A program with one job names it for every role.
struct JobPlan {
    std::size_t job_count = 0;       // jobs in one job file
    std::size_t gas_energy = 0;      // the job whose final energy is the gas-phase one
    std::size_t solvent_energy = 0;  // the one whose final energy is the solvent one
    // Jobs that may hold the gas phase's thermochemistry (frequencies), the
    // first that has it taken.
    std::span<const std::size_t> gas_thermochemistry;
    // The solvent job's own thermochemistry, when it may have one; without
    // it the gas phase's corrections serve the solvent energy too.
    std::optional<std::size_t> solvent_thermochemistry;
    // The job that ends at the species' final geometry (the last
    // optimisation; JobOutput::positions holds it): what `scan --start-from`
    // starts a later scan's job from.
    std::size_t final_geometry = 0;
};

// What the program can be asked for.
struct Capabilities {
    // The implicit-solvent models a scan may name (--solvent), the first the
    // default; JobSettings::solvent_model is a model's place, from 1.
    std::span<const std::string_view> solvent_models;
    bool frequencies = false;        // whether its jobs can compute thermochemistry
    bool methods = false;            // whether its routes take a scan's --method1 and --method2
    // How a memory size is given, for messages ("500MB or 8GB"); empty when
    // the job file holds none.
    std::string_view memory_example;
};

struct Program {
    std::string_view name;
    std::string_view executable;     // what a cluster task runs unless told otherwise
    std::string_view job_extension;  // of the job files, with its dot
    // Where the output of a job file is looked for, beside it with the job
    // file's stem: the first that exists is read. The first is also the
    // name a cluster task writes.
    std::span<const std::string_view> output_extensions;
    JobPlan plan;
    Capabilities capabilities;
    // How the user is told which jobs give the gas-phase and the solvent
    // energy, e.g. in a table's comment or a chart's legend.
    std::string_view gas_job;
    std::string_view solvent_job;
    // The output line an energy is read from, as named in messages.
    std::string_view energy_line;
    // The environment variable that points the program at a task's scratch
    // folder; empty when it has none.
    std::string_view scratch_variable;
    // How a cluster task's shell line hands the job file ("$job") to the
    // program, after the program's own words; its standard output goes to
    // the first output extension's file.
    std::string_view job_input;

    // A position the job file can hold (the job file's number fields are
    // finite in width); the chemistry refuses a geometry with one that does not fit.
    bool (*position_fits)(Vec3) = nullptr;
    // What a title may hold of a molecule's comment or name: the job file
    // carries the title, and its output may echo it where the reader looks.
    std::string (*title_text)(std::string_view text) = nullptr;
    // The job file of a geometry that was not refused.
    void (*write_job)(Sink& sink, const Outcome& geometry, const JobSettings& settings) = nullptr;
    // What an output says about each of its jobs.
    OutputLog (*read_output)(std::string_view text) = nullptr;
    // The same, read from a file; `buffer` is the caller's, reused from
    // file to file.
    std::variant<OutputLog, Error> (*read_output_file)(const std::string& path, std::vector<char>& buffer) = nullptr;
    // What an output is checked against, from a job file (possibly edited).
    JobFileFacts (*read_job_facts)(std::string_view job_file_text) = nullptr;
    // The first job's geometry, from a job file (possibly edited).
    std::variant<JobGeometry, Error> (*read_job_geometry)(std::string_view job_file_text) = nullptr;
    // What a job file (possibly edited by the user) asks for.
    std::variant<JobResources, Error> (*read_resources)(std::string_view job_file_text) = nullptr;
    // Whether a memory size given on the command line is one the job file
    // can hold (JobSettings::memory).
    bool (*is_memory_size)(std::string_view value) = nullptr;
    // Why the program can not write jobs with these settings (a method it
    // can not express, a solvent model it lacks), naming what it can;
    // nothing when it can. Unset: any settings will do.
    std::optional<std::string> (*settings_problem)(const JobSettings& settings) = nullptr;
};

}  // namespace adductprep
