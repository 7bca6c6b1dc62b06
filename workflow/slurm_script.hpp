#pragma once
// The two files `adductprep submit` hands to Slurm: jobs.list (one job file
// per line, a plain name in the scan folder) and jobs.sbatch (a job array
// whose task i runs the job program on the job file on line i + offset of jobs.list,
// the offset being the script's argument). Pure text: no files are read or
// written here, no program is run.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qm/program.hpp"
#include "qm/programs.hpp"

namespace adductprep {

struct SlurmOptions {
    // The program (a name on PATH, or a path) and its arguments.
    std::vector<std::string> program = {std::string(default_program().executable)};
    std::vector<std::string> setup;              // shell lines run before it (module loads, exports)
    std::string scratch;          // a folder for per-task scratch folders (the program's scratch variable); empty: none
    std::string job_name = "adductprep";
    std::string partition;        // empty: the cluster's default partition
    std::string time;             // empty: the partition's default time limit
    long max_running = 0;         // the array's %N throttle; 0: no throttle
    long cpus = 1;                // --cpus-per-task
    std::string memory;           // --mem as Slurm reads it ("1012M"); empty: the cluster's default
};

// jobs.list: each job file on a line of its own.
std::string jobs_list_text(const std::vector<std::string>& job_files);

// jobs.sbatch, its #SBATCH --array line for `first_array_size` tasks. The
// task works in the scan folder, found at run time (so that a folder moved
// or copied elsewhere runs where it is): Slurm's SLURM_SUBMIT_DIR (submit
// runs sbatch in the folder) when jobs.list is there, else the script's own
// folder (a task run by hand: SLURM_ARRAY_TASK_ID=1 bash DIR/jobs.sbatch).
// It reads its line of jobs.list, runs the setup lines, makes its scratch
// folder, and runs the program on its job file as the program's description
// says (`program < name.com > name.log` for the default one), its standard
// output going to the job's output file.
std::string sbatch_script_text(const SlurmOptions& options, std::size_t first_array_size,
                               const Program& job_program = default_program());

// The job arrays for `job_count` lines of jobs.list from line `first_line`
// (1-based), each of at most `max_array_size` - 1 tasks: Slurm numbers the
// tasks 1..n and takes ids below its MaxArraySize only.
struct ArrayPart {
    std::size_t offset = 0;  // task i runs line offset + i
    std::size_t size = 0;
};
std::vector<ArrayPart> array_parts(std::size_t first_line, std::size_t job_count, long max_array_size);

// sbatch's arguments for one part: the script's own #SBATCH --array stands
// for a first part at offset 0; any other part gets --array, a comment
// recording its offset (for squeue, see `queued_lines`) and the offset as
// the script's argument.
std::vector<std::string> sbatch_arguments(const SlurmOptions& options, const ArrayPart& part);

// The job name of a folder's arrays: "adductprep-" and 12 hexadecimal digits
// of the SHA-256 of its absolute path, so that squeue finds this folder's
// arrays and no other folder's.
std::string folder_job_name(std::string_view absolute_folder);

// MaxArraySize from `scontrol show config`; nothing when not found.
std::optional<long> max_array_size(std::string_view scontrol_config);

// The lines of jobs.list that squeue's answer (-h -o '%F|%K|%k': array job
// id, task ids, comment) shows queued or running; task ids come as "3",
// "[4-10%2]", "5,7-9". A line without our offset comment counts from 0.
std::vector<std::size_t> queued_lines(std::string_view squeue_output);

// The squeue format `queued_lines` reads.
inline constexpr std::string_view squeue_format = "%F|%K|%k";

// Why a --scratch folder can not be written into the script: it may hold
// $NAME and ${NAME} (expanded when the task runs, e.g. $TMPDIR or
// /scratch/$USER) and no other character a shell treats specially.
std::optional<std::string> scratch_problem(std::string_view folder);

// Where the program's output of `job_file` goes, as the script names it with
// ${name%.*} and the program's first output extension: the last extension
// of the file name replaced by it ("a/b.com" -> "a/b.log", "job" -> "job.log").
std::string output_log_name(const std::string& job_file, const Program& job_program = default_program());

// `text` as one word for a POSIX shell: in apostrophes, an apostrophe inside
// written as '\''.
std::string shell_quoted(std::string_view text);


// The memory to ask Slurm for when the job files ask for `memory_mib`: the
// program's executables and buffers take memory beyond what its job file
// asks for, so a quarter more, and at least 512 MiB more.
long long memory_with_margin_mib(long long memory_mib);

// Slurm's "--parsable" answer "<job id>" or "<job id>;<cluster>": the job id,
// or nothing when the answer is not of that shape.
std::optional<std::string> parsable_job_id(std::string_view sbatch_output);

}  // namespace adductprep
