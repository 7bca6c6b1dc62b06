#include "workflow/slurm_script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "formats/shown.hpp"

namespace adductprep {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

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

std::string sbatch_script_text(const SlurmOptions& options, std::size_t job_count, std::string_view folder,
                               const Program& job_program) {
    const std::string output_extension(job_program.output_extensions.front());
    std::string array = "1-";
    array += decimal(static_cast<long long>(job_count));
    if (options.max_running > 0) {
        array += '%';
        array += decimal(options.max_running);
    }

    std::string text =
        "#!/bin/bash\n"
        "# Written by adductprep submit. Task i of the array runs the job file on\n"
        "# line i of jobs.list, in that file's folder, writing <stem>" + output_extension + " beside it.\n"
        "#SBATCH --job-name=adductprep\n";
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
        "cd -- " + shell_quoted(folder) + "\n"
        "job=$(sed -n \"${SLURM_ARRAY_TASK_ID}p\" jobs.list)\n"
        "if [ -z \"$job\" ]; then\n"
        "    echo \"jobs.list has no line ${SLURM_ARRAY_TASK_ID}\" >&2\n"
        "    exit 1\n"
        "fi\n"
        "cd -- \"$(dirname -- \"$job\")\"\n"
        "name=$(basename -- \"$job\")\n"
        "echo \"task ${SLURM_ARRAY_TASK_ID}: $job on ${SLURMD_NODENAME:-this node}\"\n";
    text += shell_quoted(options.program) + " < \"$name\" > \"${name%.*}" + output_extension + "\"\n";
    return text;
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
