#include "qm/orca/orca_output.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>

#include "formats/text.hpp"
#include "io/whole_file.hpp"
#include "qm/deck_text.hpp"
#include "qm/level_of_theory.hpp"
#include "qm/orca/orca_job.hpp"

namespace adductprep {

namespace {

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// The number after the last "..." (or after `label` when it has none) of
// a line such as "Total Enthalpy  ...  -381.86823509 Eh".
std::optional<double> value_after(std::string_view line, std::string_view label) {
    std::string_view rest = line.substr(line.find(label) + label.size());
    if (const auto dots = rest.rfind("..."); dots != std::string_view::npos) rest.remove_prefix(dots + 3);
    return printed_number(next_word(rest));
}

}  // namespace

OutputLog read_orca_output(std::string_view text) {
    OutputLog log;
    const auto lines = lines_of(text);
    std::string echoed;           // the input, as printed after "|  n> "
    bool in_echo = false;
    int block = 0;                // 1: the coordinates' dashes, 2: the coordinates
    bool first_block = false;     // the coordinates being read are the job's first
    std::vector<Vec3> positions;
    // The electronic energy of the thermochemistry's summary; NaN before it.
    double electronic = std::numeric_limits<double>::quiet_NaN();
    // After the normal end of a run, what follows is another run's output
    // (outputs of single jobs put one after another).
    bool run_ended = false;
    const auto job = [&]() -> JobOutput& {
        if (log.jobs.empty() || run_ended) {
            log.jobs.emplace_back();
            run_ended = false;
        }
        return log.jobs.back();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        const std::string_view line = lines[i];
        if (block > 0) {
            const auto words = words_of(line);
            if (block == 1) {
                block = 2;
                continue;
            }
            const auto x = words.size() == 4 ? printed_number(words[1]) : std::nullopt;
            const auto y = words.size() == 4 ? printed_number(words[2]) : std::nullopt;
            const auto z = words.size() == 4 ? printed_number(words[3]) : std::nullopt;
            if (x && y && z) {
                positions.push_back({*x, *y, *z});
                if (first_block) job().atomic_numbers.push_back(atomic_number_of_symbol(words[0]));
                continue;
            }
            job().positions = positions;
            block = 0;
        }
        if (line.substr(0, 1) == "|" && contains(line, "> ")) {
            const std::string_view echo = line.substr(line.find("> ") + 2);
            if (!in_echo && !echoed.empty()) echoed += "$new_job\n";
            in_echo = true;
            if (!contains(echo, "****END OF INPUT****")) echoed += std::string(echo) + "\n";
            continue;
        }
        if (in_echo && contains(line, "****END OF INPUT****")) in_echo = false;
        if (contains(line, "$$$$") && contains(line, "JOB NUMBER")) {
            if (!log.jobs.empty() && log.jobs.back().end == JobEnd::unfinished) log.jobs.back().end = JobEnd::normal;
            log.jobs.emplace_back();
            run_ended = false;
            electronic = std::numeric_limits<double>::quiet_NaN();
        } else if (contains(line, "****ORCA TERMINATED NORMALLY****")) {
            job().end = JobEnd::normal;
            run_ended = true;
            electronic = std::numeric_limits<double>::quiet_NaN();
        } else if (contains(line, "ORCA finished by error termination") || contains(line, "aborting the run")) {
            job().end = JobEnd::failed;
        } else if (line.substr(0, 25) == "FINAL SINGLE POINT ENERGY") {
            const auto value = value_after(line, "FINAL SINGLE POINT ENERGY");
            if (!value) {
                log.problem = Error{number, "holds no energy after 'FINAL SINGLE POINT ENERGY'"};
                return log;
            }
            job().scf_energy = value;
            job().scf_line = number;
        } else if (trimmed(line) == "CARTESIAN COORDINATES (ANGSTROEM)") {
            block = 1;
            first_block = job().atoms_line == 0;
            if (first_block) job().atoms_line = number;
            positions.clear();
        } else if (trimmed(line).starts_with("Total Charge") && contains(line, "....") && !job().charge) {
            job().charge = strict_integer<int>(trimmed(line.substr(line.rfind("....") + 4)));
        } else if (trimmed(line).starts_with("Multiplicity") && contains(line, "Mult") && contains(line, "....") &&
                   !job().multiplicity) {
            job().multiplicity = strict_integer<int>(trimmed(line.substr(line.rfind("....") + 4)));
        } else if (trimmed(line).starts_with("Electronic energy") && contains(line, "...")) {
            electronic = value_after(line, "Electronic energy").value_or(std::numeric_limits<double>::quiet_NaN());
        } else if (trimmed(line).starts_with("Zero point energy") && contains(line, "...")) {
            job().thermo.zero_point = value_after(line, "Zero point energy");
            if (!std::isnan(electronic) && job().thermo.zero_point)
                job().thermo.sum_zero_point = electronic + *job().thermo.zero_point;
        } else if (trimmed(line).starts_with("Total correction")) {
            job().thermo.thermal_energy = value_after(line, "Total correction");
        } else if (trimmed(line).starts_with("Total thermal energy") && !contains(line, "...")) {
            job().thermo.sum_energy = value_after(line, "Total thermal energy");
        } else if (trimmed(line).starts_with("Total Enthalpy") && contains(line, "...")) {
            job().thermo.sum_enthalpy = value_after(line, "Total Enthalpy");
            job().thermo.line = number;
            if (!std::isnan(electronic) && job().thermo.sum_enthalpy)
                job().thermo.thermal_enthalpy = *job().thermo.sum_enthalpy - electronic;
        } else if (trimmed(line).starts_with("Final Gibbs free energy")) {
            job().thermo.sum_gibbs = value_after(line, "Final Gibbs free energy");
        } else if (trimmed(line).starts_with("G-E(el)")) {
            job().thermo.thermal_gibbs = value_after(line, "G-E(el)");
        } else if (trimmed(line).starts_with("Temperature") && contains(line, "...") && contains(line, " K")) {
            job().thermo.temperature = value_after(line, "Temperature");
        } else if (trimmed(line).starts_with("Pressure") && contains(line, "...") && contains(line, "atm")) {
            job().thermo.pressure = value_after(line, "Pressure");
        }
    }
    if (block == 2) job().positions = positions;
    // Each job's method, from its part of the echoed input.
    const JobFileFacts facts = read_orca_job_facts(echoed);
    for (std::size_t j = 0; j < log.jobs.size() && j < facts.methods.size(); ++j) {
        log.jobs[j].method = facts.methods[j];
        log.jobs[j].route = lower_case(facts.methods[j]);
    }
    return log;
}

std::variant<OutputLog, Error> read_orca_output_file(const std::string& path, std::vector<char>&) {
    return read_whole_output_file(path, read_orca_output);
}

}  // namespace adductprep
