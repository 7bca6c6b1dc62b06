#include "qm/nwchem/nwchem_output.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "formats/text.hpp"
#include "io/whole_file.hpp"
#include "qm/deck_text.hpp"
#include "qm/nwchem/nwchem_job.hpp"

namespace adductprep {

namespace {

// Thermochemical kilocalories per mole in a hartree: CODATA 2018's hartree
// (4.3597447222071e-18 J) times Avogadro's number, over 4184 J/kcal.
constexpr double kcal_per_mol_per_hartree = 4.3597447222071e-18 * 6.02214076e23 / 4184.0;

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// The number after the '=' (or ':') of a line.
std::optional<double> value_after_sign(std::string_view line, char sign) {
    const auto at = line.find(sign);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + 1);
    return printed_number(next_word(rest));
}

// The au value in "=  111.089 kcal/mol  (  0.177031 au)".
std::optional<double> value_in_parentheses(std::string_view line) {
    const auto open = line.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(open + 1);
    return printed_number(next_word(rest));
}

struct Task {
    JobOutput out;
    double nuclear_charge = 0;
    std::optional<int> closed_shells;
    std::optional<int> open_shells;
    std::optional<double> entropy;  // cal/mol-K
};

}  // namespace

OutputLog read_nwchem_output(std::string_view text) {
    OutputLog log;
    std::vector<Task> tasks;
    bool task_open = false;  // the last task has not ended
    std::string echoed;
    int echo = 0;            // 1: inside the echoed input, 2: after it
    int block = 0;           // coordinates: 1 heading and dashes, 2 the atoms
    bool first_block = false;
    std::vector<Vec3> positions;
    const auto lines = lines_of(text);
    const auto task = [&]() -> Task& {
        if (!task_open) {
            tasks.emplace_back();
            task_open = true;
        }
        return tasks.back();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        const std::string_view line = lines[i];
        if (echo == 1) {
            if (line.substr(0, 10) == "==========") echo = 2;
            else echoed += std::string(line) + "\n";
            continue;
        }
        if (block > 0) {
            const auto words = words_of(line);
            if (block == 1) {
                if (!words.empty() && words[0].substr(0, 4) == "----") block = 2;
                continue;
            }
            const auto charge = words.size() == 6 ? printed_number(words[2]) : std::nullopt;
            const auto x = words.size() == 6 ? printed_number(words[3]) : std::nullopt;
            const auto y = words.size() == 6 ? printed_number(words[4]) : std::nullopt;
            const auto z = words.size() == 6 ? printed_number(words[5]) : std::nullopt;
            if (charge && x && y && z) {
                positions.push_back({*x, *y, *z});
                if (first_block) {
                    task().out.atomic_numbers.push_back(atomic_number_of_symbol(words[1]));
                    task().nuclear_charge += *charge;
                }
                continue;
            }
            task().out.positions = positions;
            block = 0;
        }
        if (echo == 0 && contains(line, "echo of input deck")) {
            echo = 1;
        } else if (line.substr(0, 13) == " Task  times ") {
            task().out.end = JobEnd::normal;
            task_open = false;
        } else if (contains(line, "There is an error") || contains(line, "MPI_ABORT") || contains(line, "ARMCI Error") ||
                   contains(line, "This error has not yet been assigned to a category")) {
            task().out.end = JobEnd::failed;
        } else if (contains(line, "Total DFT energy =") || contains(line, "Total SCF energy =")) {
            const auto value = value_after_sign(line, '=');
            if (!value) {
                log.problem = Error{number, "holds no energy after its '='"};
                return log;
            }
            task().out.scf_energy = value;
            task().out.scf_line = number;
        } else if (trimmed(line).starts_with("Output coordinates in angstroms")) {
            block = 1;
            first_block = task().out.atoms_line == 0;
            if (first_block) task().out.atoms_line = number;
            positions.clear();
        } else if (trimmed(line).starts_with("Charge           :")) {
            if (!task().out.charge) task().out.charge = static_cast<int>(value_after_sign(line, ':').value_or(NAN));
        } else if (trimmed(line).starts_with("Spin multiplicity:")) {
            if (!task().out.multiplicity) task().out.multiplicity = static_cast<int>(value_after_sign(line, ':').value_or(NAN));
        } else if (trimmed(line).starts_with("closed shells   =")) {
            task().closed_shells = static_cast<int>(value_after_sign(line, '=').value_or(0));
        } else if (trimmed(line).starts_with("open shells     =")) {
            task().open_shells = static_cast<int>(value_after_sign(line, '=').value_or(0));
        } else if (trimmed(line).starts_with("Temperature                      =")) {
            std::string_view rest = line.substr(line.find('=') + 1);
            std::string_view word = next_word(rest);
            if (!word.empty() && word.back() == 'K') word.remove_suffix(1);
            task().out.thermo.temperature = printed_number(word);
        } else if (trimmed(line).starts_with("Zero-Point correction to Energy")) {
            task().out.thermo.zero_point = value_in_parentheses(line);
        } else if (trimmed(line).starts_with("Thermal correction to Energy")) {
            task().out.thermo.thermal_energy = value_in_parentheses(line);
        } else if (trimmed(line).starts_with("Thermal correction to Enthalpy")) {
            task().out.thermo.thermal_enthalpy = value_in_parentheses(line);
            task().out.thermo.line = number;
        } else if (trimmed(line).starts_with("Total Entropy                    =")) {
            task().entropy = value_after_sign(line, '=');
        }
    }
    if (block == 2 && !tasks.empty()) tasks.back().out.positions = positions;

    const NwchemInput input = read_nwchem_input(echoed);
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        Task& current = tasks[t];
        JobOutput& out = current.out;
        // The SCF module prints no charge: the nuclei's less the electrons'.
        if (!out.charge && current.closed_shells && out.atoms_line != 0) {
            const int open = current.open_shells.value_or(0);
            out.charge = static_cast<int>(std::lround(current.nuclear_charge)) - 2 * *current.closed_shells - open;
            out.multiplicity = open + 1;
        }
        if (out.atoms_line == 0 && t > 0) {
            out.atomic_numbers = tasks[t - 1].out.atomic_numbers;
            out.atoms_line = tasks[t - 1].out.atoms_line;
        }
        if (out.positions.empty() && t > 0) out.positions = tasks[t - 1].out.positions;
        if (!out.charge && t > 0) {
            out.charge = tasks[t - 1].out.charge;
            out.multiplicity = tasks[t - 1].out.multiplicity;
        }
        if (out.thermo.thermal_enthalpy && current.entropy && out.thermo.temperature)
            out.thermo.thermal_gibbs =
                *out.thermo.thermal_enthalpy - *out.thermo.temperature * *current.entropy / 1000.0 / kcal_per_mol_per_hartree;
        // NWChem's thermochemistry is for one atmosphere, which it does not print.
        if (out.thermo.thermal_enthalpy) out.thermo.pressure = 1.0;
        if (t < input.tasks.size()) {
            out.route = input.tasks[t].line;
            out.method = input.tasks[t].method;
        }
        if (t < tasks.size() && out.scf_energy && out.has_thermochemistry() && out.thermo.zero_point) {
            out.thermo.sum_zero_point = *out.scf_energy + *out.thermo.zero_point;
            out.thermo.sum_energy = *out.scf_energy + out.thermo.thermal_energy.value_or(0);
            out.thermo.sum_enthalpy = *out.scf_energy + *out.thermo.thermal_enthalpy;
            out.thermo.sum_gibbs = *out.scf_energy + *out.thermo.thermal_gibbs;
        }
    }
    // A frequency task joins the job before it.
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const bool frequencies = t < input.tasks.size() ? input.tasks[t].frequencies
                                                        : !input.tasks.empty() ? false
                                                                               : tasks[t].out.has_thermochemistry();
        if (t == 0 || !frequencies) {
            log.jobs.push_back(std::move(tasks[t].out));
            continue;
        }
        JobOutput& job = log.jobs.back();
        job.thermo = tasks[t].out.thermo;
        if (job.end == JobEnd::normal) job.end = tasks[t].out.end;
    }
    return log;
}

std::variant<OutputLog, Error> read_nwchem_output_file(const std::string& path, std::vector<char>&) {
    return read_whole_output_file(path, read_nwchem_output);
}

}  // namespace adductprep
