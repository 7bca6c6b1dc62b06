#include "qm/xtb/xtb_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>

#include "io/whole_file.hpp"
#include "qm/xtb/xtb_job.hpp"
#include "formats/text.hpp"

namespace adductprep {

namespace {

// "================", " final structure:", "================", then the
// geometry as xtb writes an XYZ file: the count, a comment ("xtb: 6.5.1"),
// one "symbol x y z" line per atom. `at` is the title's index.
void read_final_structure(const std::vector<std::string_view>& lines, std::size_t at, XtbOutputFacts& facts) {
    facts.structure_line = static_cast<long>(at + 1);
    facts.symbols.clear();
    facts.positions.clear();
    std::size_t i = at + 2;  // the count, after the closing rule
    std::string_view rest = i < lines.size() ? lines[i] : std::string_view();
    const auto count = strict_integer<int>(next_word(rest));
    // Another input format (coord, SDF) prints its own layout: no atoms taken.
    if (!count || *count < 0 || !trimmed(rest).empty()) return;
    for (int atom = 0; atom < *count; ++atom) {
        const std::size_t line = i + 2 + static_cast<std::size_t>(atom);
        std::string_view words = line < lines.size() ? lines[line] : std::string_view();
        const std::string_view symbol = next_word(words);
        const auto x = printed_number(next_word(words));
        const auto y = printed_number(next_word(words));
        const auto z = printed_number(next_word(words));
        if (symbol.empty() || !x || !y || !z || !trimmed(words).empty()) {
            facts.problem = Error{static_cast<long>(line + 1), "final structure atom " + std::to_string(atom + 1) +
                                                                                " is not a symbol with three coordinates"};
            facts.symbols.clear();
            facts.positions.clear();
            return;
        }
        facts.symbols.emplace_back(symbol);
        facts.positions.push_back(Vec3{*x, *y, *z});
    }
}

}  // namespace

XtbOutputFacts scan_xtb_output(std::string_view output) {
    XtbOutputFacts facts;
    const std::vector<std::string_view> lines = lines_of(output);
    bool collecting = false;  // after "[ERROR]", while numbered lines follow
    // After a "projected vibrational frequencies" header: its "eigval :"
    // lines, which xtb may interrupt with other lines (the point group it
    // found) before the rest of them.
    bool frequencies = false;
    // The value after `mark` on a line of a result box, "Eh" after it.
    const auto box_value = [](std::string_view line, std::string_view mark) -> std::optional<double> {
        const auto at = line.find(mark);
        if (at == std::string_view::npos) return std::nullopt;
        std::string_view rest = line.substr(at + mark.size());
        const auto value = printed_number(next_word(rest));
        if (!value || next_word(rest) != "Eh") return std::nullopt;
        return value;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.rfind("[ERROR]", 0) == 0) {
            facts.fatal_error = std::string(trimmed(line.substr(7)));
            collecting = true;
            continue;
        }
        const bool numbered =
            line.size() > 3 && line[0] == '-' && std::isdigit(static_cast<unsigned char>(line[1])) && line[2] == '-';
        if (collecting && numbered) {
            const std::string said(trimmed(line.substr(3)));
            std::string& reason = *facts.fatal_error;
            reason = reason.rfind("Program stopped", 0) == 0 ? said : reason + "; " + said;
            continue;
        }
        collecting = collecting && !numbered && line.empty();
        if (line.find("projected vibrational frequencies") != std::string_view::npos) {
            facts.frequencies.clear();
            frequencies = true;
            continue;
        }
        if (frequencies && line.rfind("eigval :", 0) == 0) {
            std::string_view rest = line.substr(8);
            for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
                const auto value = printed_number(word);
                if (!value) {
                    facts.problem = Error{static_cast<long>(i + 1), "a frequency that is not a number: " + std::string(word)};
                    break;
                }
                facts.frequencies.push_back(*value);
            }
            continue;
        }
        if (const auto value = box_value(line, "| TOTAL ENTHALPY")) {
            facts.enthalpy = value;
        } else if (const auto free = box_value(line, "| TOTAL FREE ENERGY")) {
            facts.free_energy = free;
        } else if (const auto at = line.find("| TOTAL ENERGY"); at != std::string_view::npos) {
            std::string_view rest = line.substr(at + 14);
            if (const auto value = printed_number(next_word(rest)); value && next_word(rest) == "Eh") {
                facts.energy = value;
                facts.energy_line = static_cast<long>(i + 1);
                if (const auto wrong = implausible_energy(*value); wrong && !facts.problem)
                    facts.problem = Error{facts.energy_line, *wrong};
            }
        } else if (line.find("FAILED TO CONVERGE GEOMETRY OPTIMIZATION") != std::string_view::npos) {
            facts.not_converged = true;
        } else if (line.rfind(" * finished run on", 0) == 0) {
            facts.finished = true;
        } else if (const auto call = line.find("program call"); call != std::string_view::npos && facts.program_call.empty()) {
            const auto colon = line.find(':', call);
            if (colon != std::string_view::npos) facts.program_call = std::string(trimmed(line.substr(colon + 1)));
        } else if (const auto h = line.find(":  Hamiltonian"); h != std::string_view::npos && facts.method.empty()) {
            std::string_view rest = line.substr(h + 14);
            facts.method = lower_case(next_word(rest));
        } else if (trimmed(line) == "final structure:" && i > 0 && lines[i - 1].starts_with("=====")) {
            read_final_structure(lines, i, facts);
        }
    }
    return facts;
}

OutputLog read_xtb_output(std::string_view output) {
    const XtbOutputFacts facts = scan_xtb_output(output);
    OutputLog log;
    log.problem = facts.problem;
    // Nothing at all: no run has started writing.
    if (facts.program_call.empty() && !facts.fatal_error && !facts.energy) return log;
    JobOutput job;
    job.end = facts.fatal_error || facts.not_converged ? JobEnd::failed
              : facts.finished                         ? JobEnd::normal
                                                       : JobEnd::unfinished;
    job.scf_energy = facts.energy;
    job.scf_line = facts.energy_line;
    job.route = facts.program_call;
    job.method = facts.method;
    std::string_view call = facts.program_call;
    for (std::string_view word = next_word(call); !word.empty(); word = next_word(call)) {
        if (word != "--chrg" && word != "--uhf") continue;
        const auto value = strict_integer<int>(next_word(call));
        if (!value) continue;
        if (word == "--chrg") job.charge = *value;
        else job.multiplicity = *value + 1;
    }
    if (job.charge && !job.multiplicity) job.multiplicity = 1;
    for (const std::string& symbol : facts.symbols) job.atomic_numbers.push_back(atomic_number_of_symbol(symbol));
    job.atoms_line = facts.symbols.empty() ? 0 : facts.structure_line;
    job.positions = facts.positions;
    log.jobs.push_back(std::move(job));
    return log;
}

std::variant<OutputLog, Error> read_xtb_output_file(const std::string& path, std::vector<char>&) {
    return read_whole_output_file(path, read_xtb_output);
}

}  // namespace adductprep
