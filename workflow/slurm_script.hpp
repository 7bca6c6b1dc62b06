#pragma once
// The two files `adductprep submit` hands to Slurm: jobs.list (one job file
// per line, relative to the scan folder) and jobs.sbatch (a job array whose
// task i runs the Gaussian program on line i of jobs.list). Pure text: no
// files are read or written here.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace adductprep {

struct SlurmOptions {
    std::string program = "g16";  // one word: a name looked up on PATH, or an absolute path
    std::string partition;        // empty: the cluster's default partition
    std::string time;             // empty: the partition's default time limit
    long max_running = 0;         // the array's %N throttle; 0: no throttle
    long cpus = 1;                // --cpus-per-task
    std::string memory;           // --mem as Slurm reads it ("1012M"); empty: the cluster's default
};

// jobs.list: each job file on a line of its own.
std::string jobs_list_text(const std::vector<std::string>& job_files);

// jobs.sbatch for `job_count` lines of jobs.list, run in `folder` (an
// absolute path). The task reads its line of jobs.list, changes to that job
// file's folder (so that the checkpoint file lands beside it) and runs
// `program < name.com > name.log`: Gaussian reads its input on standard
// input and writes its output on standard output.
std::string sbatch_script_text(const SlurmOptions& options, std::size_t job_count, std::string_view folder);

// Where Gaussian's output of `job_file` goes, as the script names it with
// ${name%.*}.log: the last extension of the file name replaced by .log
// ("a/b.com" -> "a/b.log", "job" -> "job.log").
std::string output_log_name(const std::string& job_file);

// `text` as one word for a POSIX shell: in apostrophes, an apostrophe inside
// written as '\''.
std::string shell_quoted(std::string_view text);

// What a job file asks for: the largest %nprocshared (or %nproc) and %mem of
// its jobs.
struct JobResources {
    long cpus = 0;             // 0: no processor count given
    long long memory_mib = 0;  // 0: no %mem line; rounded up to whole MiB
};

struct JobFileProblem {
    long line = 0;
    std::string reason;
};

std::variant<JobResources, JobFileProblem> read_job_resources(std::string_view job_file_text);

// The memory to ask Slurm for when the job files ask for `memory_mib` in
// %mem: Gaussian's executables and buffers take memory beyond %mem, so a
// quarter more, and at least 512 MiB more.
long long memory_with_margin_mib(long long memory_mib);

// Slurm's "--parsable" answer "<job id>" or "<job id>;<cluster>": the job id,
// or nothing when the answer is not of that shape.
std::optional<std::string> parsable_job_id(std::string_view sbatch_output);

}  // namespace adductprep
