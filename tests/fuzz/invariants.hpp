#pragma once
// What every run must leave behind, whatever its input. The fuzz target checks
// it on every input it tries; the unit tests check it on the saved findings
// and seeds, so a finding stays fixed in every build.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/single_deck.hpp"

namespace adductprep::fuzz {

// The lines of a text, without their line feeds; a last line without a line
// feed is kept as well.
inline std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// How many bytes a message text stands for: a control byte is shown as
// the four characters \xNN.
inline std::size_t shown_length(std::string_view text) {
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < text.size(); ++bytes) {
        k += (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 'x') ? 4 : 1;
    }
    return bytes;
}

// The two records after which a run goes on; every other record on standard
// output ends the run. An undefined pair shows the first symbol with two
// characters and the second with one or two.
inline bool is_continuing_record(std::string_view line) {
    constexpr std::string_view undefined_pair = " this type of bond is not defined";
    if (line.starts_with(undefined_pair)) {
        // A backslash in a symbol is shown as it is, so take either reading.
        const std::size_t raw = line.size() - undefined_pair.size();
        const std::size_t symbols = shown_length(line.substr(undefined_pair.size()));
        return raw == 3 || raw == 4 || symbols == 3 || symbols == 4;
    }
    return line == " can not find hydrogenatoms to be removed, skip removing";
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A coordinate field: 14 columns holding a right-justified number with 7
// decimals (never a negative zero), or 14 asterisks for a value too wide.
// "NaN" and "Infinity" are not numbers a reader can use.
inline bool is_coordinate_field(std::string_view field) {
    if (field.size() != 14) return false;
    if (field == "**************") return true;
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    std::string_view body = field.substr(first);
    if (body == "-0.0000000") return false;
    std::size_t k = body.front() == '-' ? 1 : 0;
    const std::size_t digits = k;
    while (k < body.size() && is_digit(body[k])) ++k;
    if (k == digits || body.size() - k != 8 || body[k] != '.') return false;
    for (++k; k < body.size(); ++k) {
        if (!is_digit(body[k])) return false;
    }
    return true;
}

// An atom line: a symbol of width 1 (55 columns) or 2 (56 columns), then three
// coordinate fields, each after four blanks.
inline bool is_atom_line(std::string_view line) {
    if (line.size() != 55 && line.size() != 56) return false;
    const std::size_t width = line.size() - 54;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = width + 18 * k;
        if (line.substr(at, 4) != "    ") return false;
        if (!is_coordinate_field(line.substr(at + 4, 14))) return false;
    }
    return true;
}

// The atomic number of a few elements a fuzzed deck meets, letter case
// ignored; 0 for any other symbol.
inline int atomic_number_of(std::string_view symbol) {
    std::string key;
    for (const char c : symbol) {
        if (c != ' ') key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    static constexpr std::pair<std::string_view, int> known[] = {
        {"h", 1},   {"li", 3},  {"b", 5},   {"c", 6},   {"n", 7},   {"o", 8},  {"f", 9},
        {"si", 14}, {"p", 15},  {"s", 16},  {"cl", 17}, {"br", 35}, {"i", 53}};
    for (const auto& [name, z] : known) {
        if (key == name) return z;
    }
    return 0;
}

// Empty when `job` is a complete three-job file, else what is wrong with it.
inline std::string job_file_problem(std::string_view job) {
    if (job.empty() || job.back() != '\n') return "the job file does not end with a line feed";
    const std::vector<std::string_view> lines = split_lines(job);
    std::size_t i = 0;
    const auto line = [&]() -> std::string_view { return i < lines.size() ? lines[i] : std::string_view("<end>"); };
    const auto expect = [&](std::string_view wanted) -> std::string {
        if (line() != wanted) {
            return "line " + std::to_string(i + 1) + " is '" + std::string(line()) + "', expected '" +
                   std::string(wanted) + "'";
        }
        ++i;
        return {};
    };
    std::vector<std::string_view> first_link0;
    const auto link0 = [&]() -> std::string {
        const std::size_t start = i;
        if (std::string problem = expect(" %mem=500MB"); !problem.empty()) return problem;
        if (!line().starts_with(" %nprocshared=") || line().size() != 26) {
            return "line " + std::to_string(i + 1) + " is not a processor count line";
        }
        ++i;
        if (!line().starts_with(" %chk=") || line().size() != 31) {
            return "line " + std::to_string(i + 1) + " is not a checkpoint line";
        }
        ++i;
        if (first_link0.empty()) {
            first_link0.assign(lines.begin() + static_cast<std::ptrdiff_t>(start),
                               lines.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!std::equal(first_link0.begin(), first_link0.end(),
                               lines.begin() + static_cast<std::ptrdiff_t>(start))) {
            return "the link-0 lines differ between jobs";
        }
        return {};
    };
    if (std::string problem = link0(); !problem.empty()) return problem;
    for (const auto& step : std::initializer_list<std::string_view>{" # method1 ", "  ", " Vuver Title", "  "}) {
        if (std::string problem = expect(step); !problem.empty()) return problem;
    }
    const std::string_view charge_line = line();
    int charge = 0;
    if (charge_line == " 1 1" || charge_line == " 1 2") {
        charge = 1;
    } else if (charge_line == " -1 1" || charge_line == " -1 2") {
        charge = -1;
    } else if (charge_line != " 0 1" && charge_line != " 0 2") {
        return "line " + std::to_string(i + 1) + " is not a charge and multiplicity line: '" +
               std::string(line()) + "'";
    }
    const std::size_t charge_row = i;
    ++i;
    const std::size_t first_atom = i;
    // The electron count of the atoms, when every symbol is one of the
    // elements below: its parity must give the multiplicity.
    int electrons = -charge;
    bool counted = true;
    while (i < lines.size() && lines[i] != "  ") {
        if (!is_atom_line(lines[i])) {
            return "line " + std::to_string(i + 1) + " is not an atom line: '" + std::string(lines[i]) + "'";
        }
        const int z = atomic_number_of(lines[i].substr(0, lines[i].size() - 54));
        counted = counted && z > 0;
        electrons += z;
        ++i;
    }
    if (i == first_atom) return "the first job has no atoms";
    if (counted && (charge_line.back() == '2') != (electrons % 2 != 0)) {
        return "line " + std::to_string(charge_row + 1) + " has a multiplicity that does not fit " +
               std::to_string(electrons) + " electrons";
    }
    for (const auto& step : std::initializer_list<std::string_view>{
             "  ", "--Link1--", "<link0>",
             " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=",
             " 1) Integral(Grid=UltraFineGrid)", "  ", " * * F", "  ", "--Link1--", "<link0>"}) {
        std::string problem = step == "<link0>" ? link0() : expect(step);
        if (!problem.empty()) return problem;
    }
    if (line() == " # guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)" ||
        line() == " # guess=read geom=allcheck method2 scrf=(smd,solvent=thf,dovacuum)") {
        ++i;
    }
    if (std::string problem = expect("   "); !problem.empty()) return problem;
    if (i != lines.size()) return "the job file goes on after its last line";
    return {};
}

// The one-record file of a site with too many heavy neighbours.
inline bool is_valence_error_file(std::string_view content) {
    constexpr std::string_view message = " error, too many valence bonds";
    if (!content.starts_with(message) || content.size() != message.size() + 13 || content.back() != '\n') {
        return false;
    }
    const std::string_view number = content.substr(message.size(), 12);
    const std::size_t first = number.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    for (char c : number.substr(first)) {
        if (!is_digit(c)) return false;
    }
    return true;
}

// Standard error after the warnings about values cut to their fields, which
// come first, one line each. `printable` is false when a warning is not a
// line of printable text.
inline std::string_view after_warnings(std::string_view err, bool& printable) {
    constexpr std::string_view mark = "adductprep: warning: ";
    printable = true;
    while (err.starts_with(mark)) {
        const std::size_t end = err.find('\n');
        if (end == std::string_view::npos) {
            printable = false;
            return {};
        }
        for (const char c : err.substr(0, end)) printable = printable && c >= 0x20 && c < 0x7f;
        err.remove_prefix(end + 1);
    }
    return err;
}

// Empty when the run kept every promise, else the first one it broke.
inline std::string run_problem(const RunResult& r) {
    bool warnings_printable = true;
    const std::string err(after_warnings(r.err, warnings_printable));
    if (!warnings_printable) return "a warning is not one line of printable text: '" + r.err + "'";
    const std::vector<std::string_view> out_lines = split_lines(r.out);
    bool only_continuing = true;
    for (std::string_view l : out_lines) only_continuing = only_continuing && is_continuing_record(l);

    if (r.status != 0) {
        const bool unreadable = r.status == 24 || r.status == 59 || r.status == 64;
        // In memory the only file that can not be created is one whose name
        // holds a NUL byte.
        const bool bad_name = r.status == 74 && err.find("NUL") != std::string::npos;
        if (!unreadable && !bad_name) return "exit status " + std::to_string(r.status);
        if (!r.files.empty()) return "a file was written by a run that failed";
        if (unreadable && !r.out.empty()) return "standard output written before the input was read";
        if (!only_continuing) return "a run that failed printed a fatal record";
        // Warnings follow a complete read only.
        if (unreadable && err.size() != r.err.size()) return "a run that could not read its input warned";
        if (!err.starts_with("adductprep: ") || err.back() != '\n' || err.find('\n') != err.size() - 1) {
            return "the diagnostic is not one line: '" + r.err + "'";
        }
        return {};
    }
    if (!err.empty()) return "a run with status 0 wrote more than warnings on standard error: '" + r.err + "'";
    if (!r.out.empty() && r.out.back() != '\n') return "standard output does not end with a line feed";

    const std::string* job = nullptr;
    bool valence_error = false;
    for (const auto& [path, content] : r.files) {
        if (path == "error.dat" && is_valence_error_file(content)) {
            valence_error = true;
            continue;
        }
        if (job != nullptr) return "more than one job file";
        job = &content;
    }
    if (valence_error && job != nullptr) return "a job file next to error.dat";
    if (job != nullptr || valence_error) {
        if (!only_continuing) return "a file was written by a run that printed a fatal record";
        if (job != nullptr) {
            if (std::string problem = job_file_problem(*job); !problem.empty()) return problem;
        }
        return {};
    }
    if (out_lines.empty() || only_continuing) return "status 0, no job file and no fatal record";
    return {};
}

}  // namespace adductprep::fuzz
