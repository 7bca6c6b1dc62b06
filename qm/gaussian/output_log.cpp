#include "qm/gaussian/output_log.hpp"

#include <charconv>
#include <cmath>

namespace adductprep {

namespace {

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

JobEnd end_mark_of(std::string_view line) {
    // Gaussian writes its end-of-job lines in column 2, after one blank:
    //   " Normal termination of Gaussian 16 at Mon Jun 26 08:51:55 2023."
    //   " Error termination via Lnk1e in /g16/l502.exe at Thu Jan 26 2006."
    //   " Error termination request processed by link 9999."
    // The same words elsewhere in a line (a title Gaussian echoes, a
    // comment) are not an end of job.
    constexpr std::string_view normal = " Normal termination of Gaussian";
    constexpr std::string_view error = " Error termination";
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(normal)) {
        // The version number follows, then " at <date>." or nothing.
        std::string_view rest = line.substr(normal.size());
        if (rest.empty() || rest.front() != ' ') return JobEnd::unfinished;
        rest.remove_prefix(1);
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits == 0) return JobEnd::unfinished;
        rest.remove_prefix(digits == std::string_view::npos ? rest.size() : digits);
        return rest.empty() || rest.starts_with(" at ") ? JobEnd::normal : JobEnd::unfinished;
    }
    if (line.starts_with(error)) {
        const std::string_view rest = line.substr(error.size());
        return rest.empty() || rest.front() == ' ' ? JobEnd::failed : JobEnd::unfinished;
    }
    return JobEnd::unfinished;
}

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
        } else if (const JobEnd end = end_mark_of(line); end == JobEnd::normal) {
            job.end = JobEnd::normal;
            in_job = false;
        } else if (end == JobEnd::failed) {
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
