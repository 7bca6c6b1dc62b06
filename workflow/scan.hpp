#pragma once
// A scan: the molecules of the files read, each request built and written as
// a job file (relaxed with xtb first when asked), and the rows merged into
// the folder's manifest under its lock. The front end gives the options and
// is told of problems and progress through CommandEvents.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/molecule_file.hpp"
#include "qm/programs.hpp"
#include "workflow/command_events.hpp"
#include "workflow/scan_requests.hpp"

namespace adductprep {

struct ScanOptions {
    const Program* program = &default_program();  // the program the job files are for
    ScanChoices choices;
    bool references = true;
    std::int32_t processor_count = 8;
    std::int32_t solvent_model = 1;  // the program's solvent model, from 1
    std::string solvent = "thf";     // a name of qm/solvents.hpp
    bool frequencies = false;        // in the second job
    std::string method1 = "method1";
    std::string method2 = "method2";
    std::string memory = "500MB";
    std::string folder = ".";
    const MoleculeFormat* format = nullptr;  // nothing: by each file's extension
    ReadSettings read;                        // --conformers
    bool dry_run = false;
    bool force = false;
    std::vector<std::string> files;
    bool relax = false;
    std::string relax_solvent = "thf";  // empty: gas phase
    double relax_timeout = 600;         // seconds
    std::int32_t jobs = 0;              // 0: one per processor
    // A scan folder whose finished outputs give each request's starting
    // geometry (workflow/start_from.hpp); empty: geometries are built.
    std::string start_from;
};

// "a,b,,c" as its four parts.
std::vector<std::string_view> split_commas(std::string_view list);

// A whole number of 1 or more, nothing else.
std::optional<std::int32_t> positive_integer(std::string_view text);

// --groups and --sites (and a molecule's sites= key): the problem, in the
// words of a usage message, when the value does not do.
std::optional<std::string> set_groups(ScanChoices& choices, std::string_view list);
std::optional<std::string> set_sites(ScanChoices& choices, std::string_view value);

// A byte below 0x20 or DEL: a value that would break a line of a job file,
// the manifest or jobs.list.
bool has_control_byte(std::string_view text);

// The settings every job file of the scan is written with (the job's own
// name and title aside): the methods, memory, solvent, processors, frequencies.
JobSettings route_settings(const ScanOptions& options);

// Runs the scan; the exit status (formats/exit_status.hpp), every problem
// told through `events` first.
int scan_files(const ScanOptions& options, const CommandEvents& events);

}  // namespace adductprep
