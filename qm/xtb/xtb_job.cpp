#include "qm/xtb/xtb_job.hpp"

#include <cctype>
#include <charconv>

namespace adductprep {

namespace {

std::string shortest(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The next blank-separated word of `text`, taken off its front.
std::string_view next_word(std::string_view& text) {
    text = trimmed(text);
    const auto end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return word;
}

std::optional<double> number(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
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

// xtb's summary box: "| TOTAL ENERGY  -5.081364111726 Eh   |"; the last one counts.
std::optional<double> total_energy(std::string_view output) {
    std::optional<double> energy;
    for_each_line(output, [&](std::string_view line) {
        const auto at = line.find("| TOTAL ENERGY");
        if (at == std::string_view::npos) return;
        std::string_view rest = line.substr(at + 14);
        if (const auto value = number(next_word(rest)); value && next_word(rest) == "Eh") energy = value;
    });
    return energy;
}

// A fatal error: "[ERROR] Program stopped due to fatal error" followed by
// lines "-3- ...", "-2- ...", "-1- ..." (general to particular).
std::optional<std::string> fatal_error(std::string_view output) {
    std::optional<std::string> reason;
    bool collecting = false;
    for_each_line(output, [&](std::string_view line) {
        if (line.rfind("[ERROR]", 0) == 0) {
            reason = std::string(trimmed(line.substr(7)));
            collecting = true;
            return;
        }
        const bool numbered = line.size() > 3 && line[0] == '-' &&
                              std::isdigit(static_cast<unsigned char>(line[1])) && line[2] == '-';
        if (!collecting || !numbered) {
            collecting = collecting && !numbered && line.empty();
            return;
        }
        const std::string said(trimmed(line.substr(3)));
        *reason = reason->rfind("Program stopped", 0) == 0 ? said : *reason + "; " + said;
    });
    return reason;
}

}  // namespace

std::vector<std::string> xtb_arguments(const XtbSettings& settings, int charge, int unpaired_electrons) {
    std::vector<std::string> arguments{std::string(xtb_input_name), "--opt", "--chrg", std::to_string(charge),
                                       "--uhf", std::to_string(unpaired_electrons)};
    if (!settings.solvent.empty()) {
        arguments.emplace_back("--alpb");
        arguments.push_back(settings.solvent);
    }
    return arguments;
}

std::string xtb_input_text(const std::vector<XtbAtom>& atoms) {
    std::string out = std::to_string(atoms.size()) + "\n\n";
    for (const XtbAtom& atom : atoms) {
        out += atom.symbol + ' ' + shortest(atom.position.x) + ' ' + shortest(atom.position.y) + ' ' +
               shortest(atom.position.z) + '\n';
    }
    return out;
}

XtbResult read_xtb_result(std::string_view output, const std::optional<std::string>& geometry,
                          const std::vector<XtbAtom>& atoms) {
    XtbResult result;
    if (const auto error = fatal_error(output)) {
        result.reason = "xtb stopped: " + *error;
        return result;
    }
    const auto energy = total_energy(output);
    if (!energy) {
        result.reason = "xtb's output has no total energy";
        return result;
    }
    if (!geometry) {
        result.reason = "xtb wrote no optimised geometry (" + std::string(xtb_geometry_name) + ")";
        return result;
    }
    std::size_t line_number = 0;
    std::string problem;
    for_each_line(*geometry, [&](std::string_view line) {
        ++line_number;
        if (!problem.empty()) return;
        if (line_number == 1) {
            std::string_view rest = line;
            const auto count = number(next_word(rest));
            if (!count || *count != static_cast<double>(atoms.size()))
                problem = "line 1 does not give " + std::to_string(atoms.size()) + " atoms";
            return;
        }
        if (line_number == 2 || line_number > atoms.size() + 2) return;
        const XtbAtom& atom = atoms[line_number - 3];
        std::string_view rest = line;
        const std::string_view symbol = next_word(rest);
        const auto x = number(next_word(rest));
        const auto y = number(next_word(rest));
        const auto z = number(next_word(rest));
        if (!same_symbol(symbol, atom.symbol) || !x || !y || !z) {
            problem = "line " + std::to_string(line_number) + " is not atom " + std::to_string(line_number - 2) + " (" +
                      atom.symbol + ") with three coordinates";
            return;
        }
        result.positions.push_back(Vec3{*x, *y, *z});
    });
    if (problem.empty() && result.positions.size() != atoms.size())
        problem = "it ends after " + std::to_string(result.positions.size()) + " of " + std::to_string(atoms.size()) + " atoms";
    if (!problem.empty()) {
        result.positions.clear();
        result.reason = std::string(xtb_geometry_name) + ": " + problem;
        return result;
    }
    result.energy = *energy;
    result.end = output.find("FAILED TO CONVERGE GEOMETRY OPTIMIZATION") != std::string_view::npos ? XtbEnd::not_converged
                                                                                                     : XtbEnd::converged;
    return result;
}

}  // namespace adductprep
