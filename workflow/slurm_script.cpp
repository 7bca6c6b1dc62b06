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

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

// A whole non-negative decimal number, nothing else.
std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Bytes per unit of a %mem value. Without a unit Gaussian counts 8-byte words.
std::optional<long long> bytes_per_unit(std::string_view unit) {
    constexpr std::array<std::pair<std::string_view, long long>, 9> units{{
        {"", 8},
        {"KB", 1LL << 10}, {"MB", 1LL << 20}, {"GB", 1LL << 30}, {"TB", 1LL << 40},
        {"KW", 8LL << 10}, {"MW", 8LL << 20}, {"GW", 8LL << 30}, {"TW", 8LL << 40},
    }};
    for (const auto& [name, bytes] : units) {
        if (equal_ignoring_case(unit, name)) return bytes;
    }
    return std::nullopt;
}

// "500MB" -> 500 MiB; a fraction of a MiB counts as a whole one.
std::optional<long long> memory_mib(std::string_view value) {
    const auto digits_end = std::find_if(value.begin(), value.end(), [](char c) { return c < '0' || c > '9'; });
    const auto count = static_cast<std::size_t>(digits_end - value.begin());
    const auto number = whole_number(value.substr(0, count));
    const auto unit_bytes = bytes_per_unit(value.substr(count));
    if (!number || !unit_bytes) return std::nullopt;
    if (*number > std::numeric_limits<long long>::max() / *unit_bytes) return std::nullopt;
    const long long bytes = *number * *unit_bytes;
    constexpr long long mib = 1LL << 20;
    return bytes / mib + (bytes % mib != 0 ? 1 : 0);
}

// "'<line>' <what>", the line shown on one line and cut when long.
std::string quoted_line(std::string_view line, std::string_view what) {
    std::string text = "'";
    text += on_one_line(line);
    text += "' ";
    text += what;
    return text;
}

}  // namespace

std::string output_log_name(const std::string& job_file) {
    const auto slash = job_file.rfind('/');
    const auto name_start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = job_file.rfind('.');
    const bool has_extension = dot != std::string::npos && dot >= name_start;
    return (has_extension ? job_file.substr(0, dot) : job_file) + ".log";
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

std::string sbatch_script_text(const SlurmOptions& options, std::size_t job_count, std::string_view folder) {
    std::string array = "1-";
    array += decimal(static_cast<long long>(job_count));
    if (options.max_running > 0) {
        array += '%';
        array += decimal(options.max_running);
    }

    std::string text =
        "#!/bin/bash\n"
        "# Written by adductprep submit. Task i of the array runs the job file on\n"
        "# line i of jobs.list, in that file's folder, writing <stem>.log beside it.\n"
        "#SBATCH --job-name=adductprep\n";
    text += "#SBATCH --array=" + array + "\n";
    text += "#SBATCH --ntasks=1\n";
    text += "#SBATCH --cpus-per-task=" + decimal(options.cpus) + "\n";
    if (!options.memory.empty()) text += "#SBATCH --mem=" + options.memory + "\n";
    if (!options.partition.empty()) text += "#SBATCH --partition=" + options.partition + "\n";
    if (!options.time.empty()) text += "#SBATCH --time=" + options.time + "\n";
    // Slurm's own record of each task, apart from the Gaussian output.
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
    text += shell_quoted(options.program) + " < \"$name\" > \"${name%.*}.log\"\n";
    return text;
}

std::variant<JobResources, JobFileProblem> read_job_resources(std::string_view text) {
    JobResources resources;
    long line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view line = trimmed(raw);
        const auto equals = line.find('=');
        if (line.empty() || line.front() != '%' || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(1, equals - 1));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (equal_ignoring_case(key, "nprocshared") || equal_ignoring_case(key, "nproc")) {
            const auto cpus = whole_number(value);
            if (!cpus || *cpus < 1 || *cpus > std::numeric_limits<int>::max()) {
                return JobFileProblem{line_number, quoted_line(line, "is not a processor count")};
            }
            resources.cpus = std::max(resources.cpus, static_cast<long>(*cpus));
        } else if (equal_ignoring_case(key, "mem")) {
            const auto mib = memory_mib(value);
            if (!mib) {
                return JobFileProblem{line_number, quoted_line(line, "is not a memory size")};
            }
            resources.memory_mib = std::max(resources.memory_mib, *mib);
        }
    }
    return resources;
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
