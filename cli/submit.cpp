#include "cli/submit.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <variant>

#include "io/atomic_file.hpp"
#include "io/console.hpp"
#include "workflow/manifest.hpp"
#include "workflow/slurm_script.hpp"
#include "io/whole_file.hpp"
#include "qm/gaussian/output_log.hpp"
#include "qm/gaussian/output_log_file.hpp"
#include "io/status.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

constexpr std::string_view submit_usage =
    "usage: adductprep submit [options] [DIR]\n"
    "\n"
    "Runs the unfinished jobs of a scan folder (default: the current folder) as\n"
    "one Slurm job array. Reads DIR/manifest.csv, keeps the job files whose\n"
    "Gaussian output (<stem>.log, else <stem>.out) is missing or not finished,\n"
    "writes DIR/jobs.list and DIR/jobs.sbatch, submits them with sbatch and\n"
    "prints the job id.\n"
    "\n"
    "Options:\n"
    "  --program CMD      Gaussian program, run as CMD < job.com > job.log (g16)\n"
    "  --partition NAME   Slurm partition (the cluster's default)\n"
    "  --time LIMIT       time limit of each task, e.g. 2-00:00:00\n"
    "  --max-running N    at most N tasks at once (the array's %N)\n"
    "  --cpus N           processors per task (the job files' %nprocshared)\n"
    "  --mem SIZE         memory per task, e.g. 4G (the job files' %mem + margin)\n"
    "  --dry-run          write the two files and print the sbatch line only\n"
    "  --help             this text\n"
    "\n"
    "Status: 0 submitted or nothing to run, 2 usage, 65 manifest missing or\n"
    "malformed (or a job file or output it lists unreadable), 74 (or 9, 29) a\n"
    "file not writable, 69 sbatch missing, refusing or giving no job id.\n";

struct SubmitArguments {
    std::string folder = ".";
    SlurmOptions slurm;
    bool cpus_given = false;
    bool memory_given = false;
    bool dry_run = false;
    bool help = false;
};

// A failure: one line for standard error and the exit status.
struct Failure {
    int status;
    std::string message;
};

Failure usage_failure(std::string_view what) {
    return {status_usage, "submit: " + std::string(what) + "; usage: adductprep submit [options] [DIR], or --help"};
}

bool made_of(std::string_view text, std::string_view allowed_punctuation) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               allowed_punctuation.find(c) != std::string_view::npos;
    });
}

std::optional<long> positive_count(std::string_view text) {
    long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || value < 1 || value > INT_MAX) {
        return std::nullopt;
    }
    return value;
}

// Slurm's --mem: a whole number with an optional K, M, G or T.
bool is_memory_size(std::string_view text) {
    if (!text.empty() && std::string_view("KMGTkmgt").find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A program given by a relative path is made absolute: the task runs in the
// job file's folder, not here.
std::string program_path(const std::string& program) {
    if (program.find('/') == std::string::npos || program.front() == '/') return program;
    std::array<char, PATH_MAX> here{};
    if (::getcwd(here.data(), here.size()) == nullptr) return program;
    return std::string(here.data()) + "/" + program;
}

// Stores one option's value; a message when the value does not fit.
std::optional<Failure> set_option(SubmitArguments& arguments, std::string_view name, const std::string& value) {
    SlurmOptions& slurm = arguments.slurm;
    if (name == "--program") {
        if (value.empty() || value.find_first_of("\n\r") != std::string::npos) {
            return usage_failure("--program needs a program name or path");
        }
        slurm.program = program_path(value);
    } else if (name == "--partition") {
        if (!made_of(value, "_.,-")) return usage_failure("--partition '" + on_one_line(value) + "' is not a partition name");
        slurm.partition = value;
    } else if (name == "--time") {
        if (!made_of(value, ":-")) return usage_failure("--time '" + on_one_line(value) + "' is not a time limit");
        slurm.time = value;
    } else if (name == "--max-running" || name == "--cpus") {
        const auto count = positive_count(value);
        if (!count) return usage_failure(std::string(name) + " '" + on_one_line(value) + "' is not a positive whole number");
        (name == "--cpus" ? slurm.cpus : slurm.max_running) = *count;
        arguments.cpus_given = arguments.cpus_given || name == "--cpus";
    } else {
        if (!is_memory_size(value)) return usage_failure("--mem '" + on_one_line(value) + "' is not a size such as 4000M or 4G");
        slurm.memory = value;
        arguments.memory_given = true;
    }
    return std::nullopt;
}

std::variant<SubmitArguments, Failure> parse_submit_arguments(int argc, char** argv) {
    constexpr std::array<std::string_view, 6> valued{"--program", "--partition", "--time",
                                                    "--max-running", "--cpus", "--mem"};
    SubmitArguments arguments;
    bool folder_given = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
        } else if (argument == "--dry-run") {
            arguments.dry_run = true;
        } else if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
            if (equals == std::string_view::npos && i + 1 == argc) return usage_failure(std::string(name) + " needs a value");
            const std::string value(equals == std::string_view::npos ? std::string_view(argv[++i]) : argument.substr(equals + 1));
            if (auto failure = set_option(arguments, name, value)) return *failure;
        } else if (argument.starts_with("-") || folder_given || argument.empty()) {
            return usage_failure("unexpected argument '" + on_one_line(argument) + "'");
        } else {
            arguments.folder = argument;
            folder_given = true;
        }
    }
    return arguments;
}

std::string in_folder(const std::string& folder, const std::string& file) {
    if (!file.empty() && file.front() == '/') return file;
    return folder + "/" + file;
}

std::string row_place(std::size_t row, const std::string& manifest_path) {
    return "row " + decimal(static_cast<long long>(row + 1)) + " of '" + manifest_path + "'";
}

std::variant<std::vector<ManifestRow>, Failure> read_manifest(const std::string& path) {
    auto text = read_whole_file(path);
    if (const int* error = std::get_if<int>(&text)) {
        return Failure{status_bad_manifest, "can not read '" + path + "': " + std::strerror(*error)};
    }
    auto rows = parse_manifest(std::get<std::string>(text));
    if (const auto* problem = std::get_if<ManifestError>(&rows)) {
        return Failure{status_bad_manifest, path + ", line " + decimal(problem->line) + ": " + problem->reason};
    }
    return std::get<std::vector<ManifestRow>>(std::move(rows));
}

// True when the job's output holds three normally ended jobs. As in
// `collect`, the .log decides when there is one, else the .out; with
// neither the job is unfinished. An output that can not be read is a failure.
std::variant<bool, Failure> output_finished(const std::string& folder, const std::string& job_file) {
    const std::string log_name = output_log_name(job_file);
    const std::string stem = log_name.substr(0, log_name.size() - 4);
    for (const std::string& name : {log_name, stem + ".out"}) {
        const std::string path = in_folder(folder, name);
        std::vector<char> buffer;
        auto read = read_output_log_file(path, buffer);
        if (const auto* error = std::get_if<OutputFileError>(&read)) {
            if (error->error == ENOENT) continue;
            return Failure{status_bad_manifest, "can not read '" + path + "': " +
                                                    (error->not_regular ? "not a regular file" : std::strerror(error->error))};
        }
        return all_jobs_finished(std::get<OutputLog>(read), 3);
    }
    return false;
}

std::variant<Selection, Failure> select_unfinished(const std::string& folder, const std::vector<ManifestRow>& rows,
                                                   const std::string& manifest_path) {
    Selection selection;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        if (row.status != "written" || row.file.empty() || !seen.insert(row.file).second) continue;
        if (row.file.find_first_of("\n\r") != std::string::npos) {
            return Failure{status_bad_manifest, row_place(i, manifest_path) +
                                                    ": the job file name holds a line end; jobs.list has one name per line"};
        }
        ++selection.written;
        auto finished = output_finished(folder, row.file);
        if (auto* failure = std::get_if<Failure>(&finished)) return std::move(*failure);
        if (!std::get<bool>(finished)) selection.to_run.push_back(row.file);
    }
    return selection;
}

// The largest processor count and memory the selected job files ask for.
std::variant<JobResources, Failure> resources_asked(const std::string& folder, const std::vector<std::string>& jobs) {
    JobResources most;
    for (const auto& job : jobs) {
        const std::string path = in_folder(folder, job);
        auto text = read_whole_file(path);
        if (const int* error = std::get_if<int>(&text)) {
            return Failure{status_bad_manifest, "can not read job file '" + path + "': " + std::strerror(*error)};
        }
        auto resources = read_job_resources(std::get<std::string>(text));
        if (const auto* problem = std::get_if<JobFileProblem>(&resources)) {
            return Failure{status_bad_manifest, path + ", line " + decimal(problem->line) + ": " + problem->reason};
        }
        const auto& asked = std::get<JobResources>(resources);
        most.cpus = std::max(most.cpus, asked.cpus);
        most.memory_mib = std::max(most.memory_mib, asked.memory_mib);
    }
    return most;
}

std::optional<Failure> fill_resources(SubmitArguments& arguments, const std::vector<std::string>& jobs) {
    if (arguments.cpus_given && arguments.memory_given) return std::nullopt;
    auto asked = resources_asked(arguments.folder, jobs);
    if (auto* failure = std::get_if<Failure>(&asked)) return std::move(*failure);
    const auto& resources = std::get<JobResources>(asked);
    if (!arguments.cpus_given) arguments.slurm.cpus = std::max(resources.cpus, 1L);
    if (!arguments.memory_given && resources.memory_mib > 0) {
        arguments.slurm.memory = decimal(memory_with_margin_mib(resources.memory_mib)) + "M";
    }
    return std::nullopt;
}

std::variant<std::string, Failure> absolute_folder(const std::string& folder) {
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(folder.c_str(), resolved.data()) == nullptr) {
        return Failure{status_bad_manifest, "can not find folder '" + folder + "': " + std::strerror(errno)};
    }
    return std::string(resolved.data());
}

constexpr std::array<const char*, 4> sbatch_command{"sbatch", "--parsable", "jobs.sbatch", nullptr};

std::string sbatch_line(const std::string& folder) {
    return "cd " + shell_quoted(folder) + " && sbatch --parsable jobs.sbatch";
}

// Runs sbatch in `folder` without a shell; its standard error goes straight
// to ours, its standard output (the job id) is returned.
std::variant<std::string, Failure> run_sbatch(const std::string& folder) {
    std::array<int, 2> output{};
    std::array<int, 2> exec_error{};
    if (::pipe2(output.data(), O_CLOEXEC) != 0 || ::pipe2(exec_error.data(), O_CLOEXEC) != 0) {
        return Failure{status_sbatch_unavailable, std::string("can not run sbatch: ") + std::strerror(errno)};
    }
    const pid_t child = ::fork();
    if (child < 0) return Failure{status_sbatch_unavailable, std::string("can not run sbatch: ") + std::strerror(errno)};
    if (child == 0) {
        int error = 0;
        if (::chdir(folder.c_str()) != 0 || ::dup2(output[1], STDOUT_FILENO) < 0) {
            error = errno;
        } else {
            ::execvp(sbatch_command[0], const_cast<char* const*>(sbatch_command.data()));
            error = errno;
        }
        (void)!::write(exec_error[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(exec_error[1]);
    std::string answer;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(output[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int exec_errno = 0;
    const bool exec_failed = ::read(exec_error[0], &exec_errno, sizeof exec_errno) == sizeof exec_errno;
    ::close(exec_error[0]);
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (exec_failed) {
        return Failure{status_sbatch_unavailable, std::string("can not run sbatch: ") + std::strerror(exec_errno) +
                                                      " (is Slurm's sbatch on PATH?)"};
    }
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        const std::string how = WIFEXITED(wait_status) ? "exit status " + decimal(WEXITSTATUS(wait_status))
                                                       : "signal " + decimal(WTERMSIG(wait_status));
        return Failure{status_sbatch_unavailable, "sbatch refused " + folder + "/jobs.sbatch (" + how + ")"};
    }
    return answer;
}

std::optional<Failure> say(std::string_view text) {
    if (write_text(STDOUT_FILENO, text)) return std::nullopt;
    return Failure{status_file_error, std::string("can not write standard output: ") + std::strerror(errno)};
}

std::optional<Failure> submit(SubmitArguments& arguments) {
    const std::string manifest_path = arguments.folder + "/manifest.csv";
    auto rows = read_manifest(manifest_path);
    if (auto* failure = std::get_if<Failure>(&rows)) return std::move(*failure);
    auto selected = select_unfinished(arguments.folder, std::get<std::vector<ManifestRow>>(rows), manifest_path);
    if (auto* failure = std::get_if<Failure>(&selected)) return std::move(*failure);
    const Selection& selection = std::get<Selection>(selected);
    if (selection.to_run.empty()) {
        return say("nothing to run: " +
                   (selection.written == 0 ? manifest_path + " lists no job files"
                                           : "all " + decimal(static_cast<long long>(selection.written)) +
                                                 " job files in " + arguments.folder + " have finished") +
                   "\n");
    }
    if (auto failure = fill_resources(arguments, selection.to_run)) return failure;
    auto folder = absolute_folder(arguments.folder);
    if (auto* failure = std::get_if<Failure>(&folder)) return std::move(*failure);
    const std::string& absolute = std::get<std::string>(folder);

    const std::string list_path = arguments.folder + "/jobs.list";
    const std::string script_path = arguments.folder + "/jobs.sbatch";
    for (const auto& [path, text] : {std::pair{list_path, jobs_list_text(selection.to_run)},
                                     std::pair{script_path, sbatch_script_text(arguments.slurm, selection.to_run.size(), absolute)}}) {
        if (auto error = write_file_atomically(path, text)) return Failure{error->status, error->message};
    }
    const std::string count = decimal(static_cast<long long>(selection.to_run.size()));
    if (auto failure = say(count + " of " + decimal(static_cast<long long>(selection.written)) +
                           " job files to run: wrote " + list_path + " and " + script_path + "\n")) {
        return failure;
    }
    if (arguments.dry_run) return say(sbatch_line(absolute) + "\n");

    auto answer = run_sbatch(absolute);
    if (auto* failure = std::get_if<Failure>(&answer)) return std::move(*failure);
    const auto job_id = parsable_job_id(std::get<std::string>(answer));
    if (!job_id) {
        return Failure{status_sbatch_unavailable,
                       "sbatch answered '" + on_one_line(std::get<std::string>(answer)) + "', not a job id"};
    }
    return say("submitted job array " + *job_id + " (" + count + (selection.to_run.size() == 1 ? " task)\n" : " tasks)\n"));
}

}  // namespace

int run_submit(int argc, char** argv) {
    auto parsed = parse_submit_arguments(argc, argv);
    std::optional<Failure> failure;
    if (auto* usage = std::get_if<Failure>(&parsed)) {
        failure = std::move(*usage);
    } else if (std::get<SubmitArguments>(parsed).help) {
        failure = say(submit_usage);
    } else {
        failure = submit(std::get<SubmitArguments>(parsed));
    }
    if (!failure) return status_ok;
    say_error_line("adductprep: ", failure->message);
    return failure->status;
}

}  // namespace adductprep
