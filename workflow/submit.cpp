#include "workflow/submit.hpp"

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
#include "io/child_process.hpp"
#include "workflow/command_words.hpp"
#include "io/console.hpp"
#include "workflow/job_outputs.hpp"
#include "workflow/manifest.hpp"
#include "workflow/scan_folder.hpp"
#include "workflow/scan_state.hpp"
#include "workflow/slurm_script.hpp"
#include "io/whole_file.hpp"
#include "qm/programs.hpp"
#include "io/status.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

// A failure: its reason is the one line for standard error, its kind gives
// the exit status.
using Failure = Error;

Error failure(ErrorKind kind, std::string message) { return Error{0, std::move(message), kind}; }

std::string path_in_scan_folder(const std::string& folder, const std::string& file) {
    if (!file.empty() && file.front() == '/') return file;
    return folder + "/" + file;
}

std::string row_place(std::size_t row, const std::string& manifest_path) {
    return "row " + decimal(static_cast<long long>(row + 1)) + " of '" + manifest_path + "'";
}

// True when the job's output holds three normally ended jobs. As in
// `collect`, the .log decides when there is one, else the .out; with
// neither the job is unfinished. An output that can not be read is a failure.
std::variant<bool, Failure> output_finished(const std::string& folder, const std::string& job_file,
                                           const Program& job_program) {
    const std::string first_name = output_log_name(job_file, job_program);
    const std::string stem = first_name.substr(0, first_name.size() - job_program.output_extensions.front().size());
    for (const std::string_view extension : job_program.output_extensions) {
        const std::string path = path_in_scan_folder(folder, stem + std::string(extension));
        std::vector<char> buffer;
        auto read = job_program.read_output_file(path, buffer);
        if (const auto* error = std::get_if<Error>(&read)) {
            if (error->system_error == ENOENT) continue;
            return failure(ErrorKind::unreadable_input, "can not read '" + path + "': " + error->reason);
        }
        return all_jobs_finished(std::get<OutputLog>(read), job_program.plan.job_count);
    }
    return false;
}

std::variant<Selection, Failure> select_unfinished(const std::string& folder, const std::vector<ManifestRow>& rows,
                                                   const std::string& manifest_path, const Program& program) {
    Selection selection;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        if (row.status != "written" || row.file.empty() || !seen.insert(row.file).second) continue;
        ++selection.written;
        const FoundOutput found = find_job_output(folder, row, program);
        if (found.problem == status_missing_job_file) {
            return failure(ErrorKind::unreadable_input, found.message + " (" + row_place(i, manifest_path) +
                                                            "): scan the molecule again, or delete the row");
        }
        if (found.changed_job) {
            return failure(ErrorKind::unreadable_input, row_place(i, manifest_path) + ": " + found.message);
        }
        if (found.problem == status_stale) {
            ++selection.stale;
            selection.to_run.push_back(row.file);
            continue;
        }
        if (found.output.empty()) {
            selection.to_run.push_back(row.file);
            continue;
        }
        auto finished = output_finished(folder, row.file, program);
        if (auto* failure = std::get_if<Failure>(&finished)) return std::move(*failure);
        if (!std::get<bool>(finished)) selection.to_run.push_back(row.file);
    }
    return selection;
}

// The largest processor count and memory the selected job files ask for.
std::variant<JobResources, Failure> resources_asked(const std::string& folder, const std::vector<std::string>& jobs,
                                                   const Program& program) {
    JobResources most;
    for (const auto& job : jobs) {
        const std::string path = path_in_scan_folder(folder, job);
        auto text = read_whole_file(path);
        if (const int* error = std::get_if<int>(&text)) {
            return failure(ErrorKind::unreadable_input,
                           "can not read job file '" + path + "': " + read_error_text(*error));
        }
        auto resources = program.read_job_file(std::get<std::string>(text)).resources;
        if (const auto* problem = std::get_if<Error>(&resources)) {
            return failure(ErrorKind::unreadable_input,
                           path + ", line " + decimal(problem->line) + ": " + problem->reason);
        }
        const auto& asked = std::get<JobResources>(resources);
        most.cpus = std::max(most.cpus, asked.cpus);
        most.memory_mib = std::max(most.memory_mib, asked.memory_mib);
    }
    return most;
}

std::optional<Failure> fill_resources(SubmitArguments& arguments, const std::vector<std::string>& jobs,
                                      const Program& program) {
    if (arguments.cpus_given && arguments.memory_given) return std::nullopt;
    auto asked = resources_asked(arguments.folder, jobs, program);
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
        return failure(ErrorKind::unreadable_input, "can not find folder '" + folder + "': " + std::strerror(errno));
    }
    return std::string(resolved.data());
}

// One argument of a command line shown for a shell: quoted unless plain.
std::string shown_argument(const std::string& argument) {
    const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./=%,:").find(c) != std::string_view::npos;
    });
    return plain ? argument : shell_quoted(argument);
}

std::string sbatch_line(const std::string& folder, const std::vector<std::string>& arguments) {
    std::string line = "cd " + shell_quoted(folder) + " &&";
    for (const std::string& argument : arguments) {
        line += ' ';
        line += shown_argument(argument);
    }
    return line;
}

// The cluster's MaxArraySize: --max-array, else scontrol's, else Slurm's
// default of 1001.
long max_array_of(const SubmitArguments& arguments) {
    constexpr long slurm_default = 1001;
    if (arguments.max_array > 0) return arguments.max_array;
    if (arguments.dry_run) return slurm_default;
    const ChildResult config = run_child({"scontrol", "show", "config"}, "");
    if (!succeeded(config)) return slurm_default;
    return max_array_size(config.output).value_or(slurm_default);
}

// The lines of the folder's jobs.list.
std::vector<std::string> list_lines(const std::string& path) {
    std::vector<std::string> lines;
    auto text = read_whole_file(path);
    if (const auto* content = std::get_if<std::string>(&text)) {
        std::string_view rest = *content;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            lines.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    return lines;
}

// The job files of this folder that an earlier submit left queued or
// running, by squeue on the folder's job name; none when there is no squeue
// (no Slurm here) or with --dry-run.
std::variant<std::set<std::string>, Failure> queued_jobs(const SubmitArguments& arguments,
                                                         const std::vector<std::string>& listed) {
    std::set<std::string> queued;
    if (arguments.dry_run) return queued;
    const ChildResult answer = run_child(
        {"squeue", "-h", "--name=" + arguments.slurm.job_name, "-o", std::string(squeue_format)}, "");
    if (answer.end == ChildEnd::not_started && answer.code == ENOENT) return queued;
    if (!succeeded(answer)) {
        return failure(ErrorKind::program_missing,
                       "squeue failed (" +
                           how_it_ended(answer) +
                           "): can not tell which jobs of " + arguments.folder +
                           " are still queued or running; nothing submitted");
    }
    for (const std::size_t line : queued_lines(answer.output)) {
        if (line < 1 || line > listed.size()) {
            return failure(ErrorKind::program_missing,
                           "squeue shows task " + decimal(static_cast<long long>(line)) + " of " +
                               arguments.slurm.job_name + " queued or running, but " + arguments.folder +
                               "/jobs.list has no such line; wait for it to end or scancel it");
        }
        queued.insert(listed[line - 1]);
    }
    return queued;
}

std::optional<Failure> say(const CommandEvents& events, std::string_view text) {
    if (events.print(text)) return std::nullopt;
    return failure(ErrorKind::file, std::string("can not write standard output: ") + std::strerror(errno));
}

// A folder whose jobs were written with different route settings is not
// run as one array (unless told to mix).
std::optional<Failure> mixed_settings_failure(const SubmitArguments& arguments, const std::vector<ManifestRow>& rows,
                                              const std::string& manifest_path) {
    if (arguments.mixed_settings) return std::nullopt;
    if (const auto problem = mixed_settings_problem(rows))
        return failure(ErrorKind::unreadable_input,
                       manifest_path + " " + *problem + "; give --mixed-settings to run them in one array");
    return std::nullopt;
}

}  // namespace

std::optional<Error> submit_folder(SubmitArguments& arguments, const CommandEvents& events) {
    // The folder as collect reads it: not while a scan writes into it, the
    // manifest through its one reader, each row's file a plain name in it.
    auto read = read_scan_folder(arguments.folder);
    if (auto* problem = std::get_if<std::string>(&read)) return failure(ErrorKind::unreadable_input, *problem);
    const std::string& manifest_path = std::get<ScanFolderRows>(read).manifest_path;
    const std::vector<ManifestRow>& rows = std::get<ScanFolderRows>(read).rows;
    // A placeholder route fails on the cluster only after the queue's wait.
    if (const auto problem = placeholder_methods_problem(rows))
        return failure(ErrorKind::unreadable_input, manifest_path + ", " + *problem);
    if (auto failure = mixed_settings_failure(arguments, rows, manifest_path)) return failure;
    // One array runs one program's command line.
    if (const auto problem = programs_problem(rows, false))
        return failure(ErrorKind::unreadable_input,
                       manifest_path + " " + *problem + (problem->starts_with("mixes") ? "; submit each program's rows "
                                                                                         "from a folder of their own"
                                                                                       : ""));
    const Program& program = folder_program(rows);
    if (!arguments.program_given) arguments.slurm.program = {std::string(program.executable)};
    auto selected = select_unfinished(arguments.folder, rows, manifest_path, program);
    if (auto* failure = std::get_if<Failure>(&selected)) return std::move(*failure);
    Selection& selection = std::get<Selection>(selected);
    auto folder = absolute_folder(arguments.folder);
    if (auto* failure = std::get_if<Failure>(&folder)) return std::move(*failure);
    const std::string& absolute = std::get<std::string>(folder);
    arguments.slurm.job_name = folder_job_name(absolute);

    const std::string list_path = arguments.folder + "/jobs.list";
    std::vector<std::string> listed = list_lines(list_path);
    auto queued = queued_jobs(arguments, listed);
    if (auto* failure = std::get_if<Failure>(&queued)) return std::move(*failure);
    const std::set<std::string>& in_flight = std::get<std::set<std::string>>(queued);
    std::erase_if(selection.to_run, [&](const std::string& job) { return in_flight.count(job) != 0; });
    const std::string still_queued =
        in_flight.empty() ? "" : " (" + decimal(static_cast<long long>(in_flight.size())) + " still queued or running)";
    if (selection.to_run.empty()) {
        return say(events, "nothing to run: " +
                   (selection.written == 0 ? manifest_path + " lists no job files"
                    : in_flight.empty()    ? "all " + decimal(static_cast<long long>(selection.written)) +
                                                 " job files in " + arguments.folder + " have finished"
                                           : "every unfinished job file in " + arguments.folder + still_queued) +
                   "\n");
    }
    if (auto failure = fill_resources(arguments, selection.to_run, program)) return failure;

    // Tasks still queued read their lines of jobs.list when they start: while
    // any is, the list only grows.
    if (in_flight.empty()) listed.clear();
    const std::size_t first_line = listed.size() + 1;
    listed.insert(listed.end(), selection.to_run.begin(), selection.to_run.end());
    const std::vector<ArrayPart> parts = array_parts(first_line, selection.to_run.size(), max_array_of(arguments));
    const std::string script_path = arguments.folder + "/jobs.sbatch";
    for (const auto& [path, text] : {std::pair{list_path, jobs_list_text(listed)},
                                     std::pair{script_path, sbatch_script_text(arguments.slurm, parts.front().size, program)}}) {
        if (auto error = write_file_atomically(path, text)) return std::move(*error);
    }
    const std::string count = decimal(static_cast<long long>(selection.to_run.size()));
    const std::string stale =
        selection.stale == 0 ? "" : ", " + decimal(static_cast<long long>(selection.stale)) + " with a stale output";
    if (auto failure = say(events, count + " of " + decimal(static_cast<long long>(selection.written)) + " job files to run" +
                           stale + still_queued + ": wrote " + list_path + " and " + script_path + "\n")) {
        return failure;
    }
    const bool one_plain_array = parts.size() == 1 && parts.front().offset == 0;
    std::string submitted;
    for (const ArrayPart& part : parts) {
        const std::vector<std::string> command = sbatch_arguments(arguments.slurm, part);
        if (arguments.dry_run) {
            if (auto failure = say(events, sbatch_line(absolute, command) + "\n")) return failure;
            continue;
        }
        const std::string before = submitted.empty() ? "" : "; submitted before it: " + submitted;
        const ChildResult answer = run_child(command, absolute);
        if (answer.end == ChildEnd::not_started) {
            return failure(ErrorKind::program_missing, std::string("can not run sbatch: ") +
                                                           std::strerror(answer.code) +
                                                           " (is Slurm's sbatch on PATH?)" + before);
        }
        if (!succeeded(answer)) {
            return failure(ErrorKind::program_missing,
                           "sbatch refused " + absolute + "/jobs.sbatch (" + how_it_ended(answer) + ")" + before);
        }
        const auto job_id = parsable_job_id(answer.output);
        if (!job_id) {
            // sbatch took the script (it ended well) but said something else
            // than an id: the array may well be queued, and a second submit
            // would run every job twice.
            return failure(ErrorKind::program_missing,
                           "sbatch accepted " + absolute + "/jobs.sbatch but its answer holds no job id, so the "
                           "array may be queued all the same: check squeue before submitting again; sbatch said: '" +
                               on_one_line(answer.output, 2000) + "'" + before);
        }
        std::string line = "submitted job array " + *job_id + " (" + decimal(static_cast<long long>(part.size)) +
                           (part.size == 1 ? " task" : " tasks");
        if (!one_plain_array) {
            line += ", jobs.list lines " + decimal(static_cast<long long>(part.offset + 1)) + "-" +
                    decimal(static_cast<long long>(part.offset + part.size));
        }
        line += ")\n";
        if (auto failure = say(events, line)) return failure;
        submitted += (submitted.empty() ? "" : ", ") + *job_id;
    }
    return std::nullopt;
}

}  // namespace adductprep
