#pragma once
// What a Gaussian output file says about each of the jobs it holds. A job
// file with three jobs joined by --Link1-- gives one output file with the
// output of each job in turn, each ending with its own termination line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adductprep {

// How a job ended: "Normal termination of Gaussian", "Error termination",
// or neither (the job was killed, or is still running).
enum class JobEnd { normal, failed, unfinished };

struct JobOutput {
    JobEnd end = JobEnd::unfinished;
    std::optional<double> scf_energy;  // the job's last "SCF Done:  E(...) =" value, hartree
    long scf_line = 0;                 // 1-based line of that value, 0 without one
};

// A line the reader could not make sense of, never guessed around.
struct OutputLogProblem {
    long line = 0;
    std::string reason;
};

struct OutputLog {
    std::vector<JobOutput> jobs;              // in the order they ran
    std::optional<OutputLogProblem> problem;  // the first line that does not parse
};

OutputLog read_output_log(std::string_view text);

// True when the log holds `expected_jobs` jobs (or more), each ended normally,
// and nothing failed to parse.
bool all_jobs_finished(const OutputLog& log, std::size_t expected_jobs = 3);

}  // namespace adductprep
