#include "qm/xtb/xtb_job.hpp"

#include <cctype>
#include <charconv>
#include <cmath>

#include "qm/xtb/xtb_output.hpp"
#include "formats/words.hpp"

namespace adductprep {

namespace {

std::string shortest(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool same_symbol(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Calls `each` with every line of `text`, line ends removed.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        each(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

std::string trimmed_symbol(Symbol symbol) {
    std::string s(text(symbol));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

}  // namespace

std::optional<std::string> implausible_energy(double energy) {
    if (!std::isfinite(energy)) return "xtb's total energy " + shortest(energy) + " Eh is not a finite number";
    if (std::fabs(energy) > largest_xtb_energy)
        return "xtb's total energy " + shortest(energy) + " Eh is beyond any molecule's";
    return std::nullopt;
}

std::vector<std::string> xtb_arguments(const XtbSettings& settings, int charge, int unpaired_electrons) {
    std::vector<std::string> arguments{std::string(xtb_input_name), settings.hessian ? "--ohess" : "--opt"};
    if (settings.very_tight) arguments.emplace_back("vtight");
    arguments.insert(arguments.end(), {"--chrg", std::to_string(charge), "--uhf", std::to_string(unpaired_electrons)});
    if (!settings.solvent.empty()) {
        arguments.emplace_back("--alpb");
        arguments.push_back(settings.solvent);
    }
    return arguments;
}

std::string xtb_input_text(const std::vector<XtbAtom>& atoms, std::string_view comment) {
    std::string out = std::to_string(atoms.size()) + "\n";
    out += comment;
    out += '\n';
    for (const XtbAtom& atom : atoms) {
        out += atom.symbol + ' ' + shortest(atom.position.x) + ' ' + shortest(atom.position.y) + ' ' +
               shortest(atom.position.z) + '\n';
    }
    return out;
}

namespace {

// The positions of an XYZ file xtb wrote for a run on `atoms`, or why they
// can not be taken (the problem, with `positions` left empty).
std::vector<Vec3> read_xtb_geometry(std::string_view text, const std::vector<XtbAtom>& atoms, std::string& problem) {
    std::vector<Vec3> positions;
    std::size_t line_number = 0;
    for_each_line(text, [&](std::string_view line) {
        ++line_number;
        if (!problem.empty()) return;
        if (line_number == 1) {
            std::string_view rest = line;
            const auto count = whole_word_number(next_word(rest));
            if (!count || *count != static_cast<double>(atoms.size()))
                problem = "line 1 does not give " + std::to_string(atoms.size()) + " atoms";
            return;
        }
        if (line_number == 2 || line_number > atoms.size() + 2) return;
        const XtbAtom& atom = atoms[line_number - 3];
        std::string_view rest = line;
        const std::string_view symbol = next_word(rest);
        const auto x = whole_word_number(next_word(rest));
        const auto y = whole_word_number(next_word(rest));
        const auto z = whole_word_number(next_word(rest));
        if (!same_symbol(symbol, atom.symbol) || !x || !y || !z) {
            problem = "line " + std::to_string(line_number) + " is not atom " + std::to_string(line_number - 2) + " (" +
                      atom.symbol + ") with three coordinates";
            return;
        }
        if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
            problem = "line " + std::to_string(line_number) + " has a coordinate that is not a finite number";
            return;
        }
        positions.push_back(Vec3{*x, *y, *z});
    });
    if (problem.empty() && positions.size() != atoms.size())
        problem = "it ends after " + std::to_string(positions.size()) + " of " + std::to_string(atoms.size()) + " atoms";
    if (!problem.empty()) positions.clear();
    return positions;
}

}  // namespace

XtbResult read_xtb_result(std::string_view output, const std::optional<std::string>& geometry,
                          const std::vector<XtbAtom>& atoms, const std::optional<std::string>& displaced) {
    XtbResult result;
    const XtbOutputFacts facts = scan_xtb_output(output);
    if (facts.fatal_error) {
        result.reason = "xtb stopped: " + *facts.fatal_error;
        return result;
    }
    const auto energy = facts.energy;
    if (!energy) {
        result.reason = "xtb's output has no total energy";
        return result;
    }
    if (const auto wrong = implausible_energy(*energy)) {
        result.reason = *wrong;
        return result;
    }
    if (!geometry) {
        result.reason = "xtb wrote no optimised geometry (" + std::string(xtb_geometry_name) + ")";
        return result;
    }
    std::string problem;
    result.positions = read_xtb_geometry(*geometry, atoms, problem);
    if (!problem.empty()) {
        result.reason = std::string(xtb_geometry_name) + ": " + problem;
        return result;
    }
    if (!facts.frequencies.empty()) {
        double lowest = facts.frequencies.front();
        for (const double f : facts.frequencies) lowest = f < lowest ? f : lowest;
        // The Hessian's numbers are checked as the energy is.
        for (const auto& [value, what] : {std::pair{std::optional<double>(lowest), "lowest frequency"},
                                          std::pair{facts.enthalpy, "enthalpy"},
                                          std::pair{facts.free_energy, "free energy"}}) {
            if (value && (!std::isfinite(*value) || std::fabs(*value) > largest_xtb_energy)) {
                result.positions.clear();
                result.reason = "xtb's " + std::string(what) + " " + shortest(*value) + " is not a number a molecule has";
                return result;
            }
        }
        result.lowest_frequency = lowest;
        result.enthalpy = facts.enthalpy;
        result.free_energy = facts.free_energy;
        if (displaced) {
            result.displaced = read_xtb_geometry(*displaced, atoms, problem);
            if (!problem.empty()) {
                result.positions.clear();
                result.reason = std::string(xtb_displaced_geometry_name) + ": " + problem;
                return result;
            }
        }
    }
    result.energy = *energy;
    result.end = facts.not_converged ? XtbEnd::not_converged : XtbEnd::converged;
    return result;
}

std::vector<XtbAtom> job_atoms(const Outcome& geometry) {
    std::vector<XtbAtom> atoms;
    for (std::int32_t atom = 1; atom <= atom_count(geometry.molecule); ++atom)
        if (atom != geometry.removed_hydrogen)
            atoms.push_back({trimmed_symbol(symbol(geometry.molecule, atom)), position(geometry.molecule, atom)});
    for (const AddedAtom& added : geometry.added) atoms.push_back({std::string(added.symbol), added.position});
    return atoms;
}

}  // namespace adductprep
