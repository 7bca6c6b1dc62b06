#include "qm/gaussian/output_log.hpp"

#include <charconv>
#include <cmath>

namespace adductprep {

namespace {

constexpr std::string_view normal_end_mark = "Normal termination of Gaussian";
constexpr std::string_view error_end_mark = "Error termination";
constexpr std::string_view energy_mark = "SCF Done:";

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The value of "SCF Done:  E(RHF) =  -26.3723828175     A.U. after ..." or
// nothing when the line does not have that shape.
std::optional<double> energy_of(std::string_view line) {
    const std::size_t equals = line.find(") =", line.find(energy_mark));
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(equals + 3);
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    if (end != rest.data() + rest.size() && *end != ' ' && *end != '\r') return std::nullopt;
    return value;
}

}  // namespace

OutputLog read_output_log(std::string_view text) {
    OutputLog log;
    // A job opens at the first non-blank line after the previous job's
    // normal end. Gaussian runs no later step after an error, so whatever
    // follows an error termination (timings, a second error line) still
    // belongs to the failed job.
    bool in_job = false;
    bool failed = false;
    long number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        if (failed) continue;
        if (!in_job) {
            if (is_blank(line)) continue;
            log.jobs.emplace_back();
            in_job = true;
        }
        JobOutput& job = log.jobs.back();
        if (line.find(energy_mark) != std::string_view::npos) {
            if (const auto energy = energy_of(line)) {
                job.scf_energy = energy;
                job.scf_line = number;
            } else if (!log.problem) {
                log.problem = OutputLogProblem{number, "an 'SCF Done' line without a readable energy"};
            }
        } else if (line.find(normal_end_mark) != std::string_view::npos) {
            job.end = JobEnd::normal;
            in_job = false;
        } else if (line.find(error_end_mark) != std::string_view::npos) {
            job.end = JobEnd::failed;
            failed = true;
        }
    }
    return log;
}

bool all_jobs_finished(const OutputLog& log, std::size_t expected_jobs) {
    if (log.problem || log.jobs.size() < expected_jobs) return false;
    for (const JobOutput& job : log.jobs)
        if (job.end != JobEnd::normal) return false;
    return true;
}

}  // namespace adductprep
