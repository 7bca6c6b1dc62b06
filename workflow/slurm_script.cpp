#include "workflow/slurm_script.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "formats/sha256.hpp"
#include "formats/shown.hpp"
#include "formats/text.hpp"

namespace adductprep {

namespace {

// The comment of an array that does not start at line 1 of jobs.list.
constexpr std::string_view offset_comment = "adductprep jobs.list offset ";

}  // namespace

std::string output_log_name(const std::string& job_file, const Program& job_program) {
    const auto slash = job_file.rfind('/');
    const auto name_start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = job_file.rfind('.');
    const bool has_extension = dot != std::string::npos && dot >= name_start;
    return (has_extension ? job_file.substr(0, dot) : job_file) + std::string(job_program.output_extensions.front());
}

std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string jobs_list_text(const std::vector<std::string>& job_files) {
    std::string text;
    for (const auto& file : job_files) {
        text += file;
        text += '\n';
    }
    return text;
}

std::string sbatch_script_text(const SlurmOptions& options, std::size_t first_array_size, const Program& job_program) {
    const std::string output_extension(job_program.output_extensions.front());
    std::string array = "1-";
    array += decimal(static_cast<long long>(first_array_size));
    if (options.max_running > 0) {
        array += '%';
        array += decimal(options.max_running);
    }

    std::string text =
        "#!/bin/bash\n"
        "# Written by adductprep submit. Task i of the array runs the job file on\n"
        "# line i + OFFSET of jobs.list (OFFSET: this script's argument, 0 when none),\n"
        "# in the scan folder, writing <stem>" + output_extension + " beside it.\n";
    text += "#SBATCH --job-name=" + options.job_name + "\n";
    text += "#SBATCH --array=" + array + "\n";
    text += "#SBATCH --ntasks=1\n";
    text += "#SBATCH --cpus-per-task=" + decimal(options.cpus) + "\n";
    if (!options.memory.empty()) text += "#SBATCH --mem=" + options.memory + "\n";
    if (!options.partition.empty()) text += "#SBATCH --partition=" + options.partition + "\n";
    if (!options.time.empty()) text += "#SBATCH --time=" + options.time + "\n";
    // Slurm's own record of each task, apart from the program's output.
    text += "#SBATCH --output=slurm-%A_%a.out\n";
    text +=
        "set -euo pipefail\n"
        "# The scan folder: where sbatch ran (Slurm runs a copy of this script from\n"
        "# its own spool folder), or, for a task run by hand, this script's folder.\n"
        "if [ -n \"${SLURM_SUBMIT_DIR:-}\" ] && [ -f \"$SLURM_SUBMIT_DIR/jobs.list\" ]; then\n"
        "    cd -- \"$SLURM_SUBMIT_DIR\"\n"
        "else\n"
        "    cd -- \"$(dirname -- \"$0\")\"\n"
        "fi\n"
        "if [ ! -f jobs.list ]; then\n"
        "    echo \"no jobs.list in $PWD: run sbatch in the scan folder\" >&2\n"
        "    exit 1\n"
        "fi\n"
        "line=$((SLURM_ARRAY_TASK_ID + ${1:-0}))\n"
        "job=$(sed -n \"${line}p\" jobs.list)\n"
        "case $job in\n"
        "    '' | */* | . | ..)\n"
        "        echo \"line $line of jobs.list in $PWD is not a job file name: '$job'\" >&2\n"
        "        exit 1\n"
        "        ;;\n"
        "esac\n"
        "echo \"task ${SLURM_ARRAY_TASK_ID}: $job on ${SLURMD_NODENAME:-this node}\"\n";
    if (!options.setup.empty()) {
        // Set-up lines as given; module scripts often read unset variables.
        text += "set +u\n";
        for (const std::string& line : options.setup) text += line + "\n";
        text += "set -u\n";
    }
    if (!options.scratch.empty()) {
        text += "scratch=\"" + options.scratch + "/adductprep-${SLURM_ARRAY_JOB_ID:-$$}-${SLURM_ARRAY_TASK_ID}\"\n";
        text +=
            "mkdir -p -- \"$scratch\"\n"
            "trap 'rm -rf -- \"$scratch\"' EXIT\n";
        if (!job_program.scratch_variable.empty())
            text += "export " + std::string(job_program.scratch_variable) + "=$scratch\n";
    }
    for (const std::string& word : options.program) text += shell_quoted(word) + " ";
    text += std::string(job_program.job_input) + " > \"${job%.*}" + output_extension + "\"\n";
    return text;
}

std::vector<ArrayPart> array_parts(std::size_t first_line, std::size_t job_count, long max_array_size) {
    const std::size_t most = max_array_size > 1 ? static_cast<std::size_t>(max_array_size - 1) : 1;
    std::vector<ArrayPart> parts;
    for (std::size_t done = 0; done < job_count; done += most) {
        parts.push_back({first_line - 1 + done, std::min(most, job_count - done)});
    }
    return parts;
}

std::vector<std::string> sbatch_arguments(const SlurmOptions& options, const ArrayPart& part) {
    std::vector<std::string> arguments{"sbatch", "--parsable"};
    if (part.offset == 0) {
        arguments.emplace_back("jobs.sbatch");
        return arguments;
    }
    std::string array = "--array=1-" + decimal(static_cast<long long>(part.size));
    if (options.max_running > 0) {
        array += '%';
        array += decimal(options.max_running);
    }
    arguments.push_back(array);
    std::string comment = "--comment=";
    comment += offset_comment;
    comment += decimal(static_cast<long long>(part.offset));
    arguments.push_back(std::move(comment));
    arguments.emplace_back("jobs.sbatch");
    arguments.push_back(decimal(static_cast<long long>(part.offset)));
    return arguments;
}

std::string folder_job_name(std::string_view absolute_folder) {
    return "adductprep-" + sha256_hex(absolute_folder).substr(0, 12);
}

std::optional<long> max_array_size(std::string_view config) {
    for (const std::string_view raw : lines_of(config)) {
        const std::string_view line = trimmed(raw);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "MaxArraySize") continue;
        const auto value = strict_digits<long long>(trimmed(line.substr(equals + 1)));
        if (value && *value >= 1 && *value <= std::numeric_limits<long>::max()) return static_cast<long>(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::size_t> queued_lines(std::string_view output) {
    std::vector<std::size_t> lines;
    for (const std::string_view line : lines_of(output)) {
        const std::string_view record = trimmed(line);
        const auto bar1 = record.find('|');
        const auto bar2 = bar1 == std::string_view::npos ? bar1 : record.find('|', bar1 + 1);
        if (bar2 == std::string_view::npos) continue;
        std::string_view tasks = record.substr(bar1 + 1, bar2 - bar1 - 1);
        const std::string_view comment = record.substr(bar2 + 1);
        long long offset = 0;
        if (comment.starts_with(offset_comment))
            offset = strict_digits<long long>(comment.substr(offset_comment.size())).value_or(0);
        if (tasks.starts_with('[')) tasks.remove_prefix(1);
        if (tasks.ends_with(']')) tasks.remove_suffix(1);
        tasks = tasks.substr(0, tasks.find('%'));
        while (!tasks.empty()) {
            const auto comma = tasks.find(',');
            std::string_view range = tasks.substr(0, comma);
            tasks.remove_prefix(comma == std::string_view::npos ? tasks.size() : comma + 1);
            range = range.substr(0, range.find(':'));  // a step: every task of the range is assumed
            const auto dash = range.find('-');
            const auto first = strict_digits<long long>(range.substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : strict_digits<long long>(range.substr(dash + 1));
            if (!first || !last || *last < *first || *last - *first > 10'000'000) continue;
            for (long long task = *first; task <= *last; ++task) lines.push_back(static_cast<std::size_t>(offset + task));
        }
    }
    return lines;
}

std::optional<std::string> scratch_problem(std::string_view folder) {
    if (folder.empty()) return "is empty";
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = folder[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
        if (plain) continue;
        if (c != '$') return std::string("holds '") + c + "', which a shell would read specially";
        // $NAME or ${NAME}
        const bool braced = i + 1 < folder.size() && folder[i + 1] == '{';
        std::size_t at = i + (braced ? 2 : 1);
        const std::size_t name_start = at;
        while (at < folder.size() && ((folder[at] >= 'a' && folder[at] <= 'z') || (folder[at] >= 'A' && folder[at] <= 'Z') ||
                                      folder[at] == '_' || (at > name_start && folder[at] >= '0' && folder[at] <= '9'))) {
            ++at;
        }
        if (at == name_start || (braced && (at == folder.size() || folder[at] != '}')))
            return "holds a '$' that is not $NAME or ${NAME}";
        i = braced ? at : at - 1;
    }
    return std::nullopt;
}

long long memory_with_margin_mib(long long memory_mib) {
    constexpr long long least_margin = 512;
    return memory_mib + std::max(memory_mib / 4, least_margin);
}

std::optional<std::string> parsable_job_id(std::string_view output) {
    std::string_view line = trimmed(output.substr(0, output.find('\n')));
    line = line.substr(0, line.find(';'));
    if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::string(line);
}

}  // namespace adductprep
