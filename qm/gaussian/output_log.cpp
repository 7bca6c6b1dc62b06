#include "qm/gaussian/output_log.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "chem/periodic_table.hpp"

namespace adductprep {

namespace {

constexpr std::string_view energy_mark = "SCF Done:";
constexpr std::string_view charge_mark = "Charge =";
// The first column title of an orientation block ("Input orientation:",
// "Standard orientation:", "Z-Matrix orientation:"): "Center     Atomic
// Atomic             Coordinates (Angstroms)". The force table's titles
// start alike but name no coordinates.
constexpr std::string_view orientation_header = "Center     Atomic";
// Gaussian runs the steps of a compound route (opt freq) as one job after
// another in the same output, the later ones opening with this line.
constexpr std::string_view internal_step_mark = "Link1:  Proceeding to internal job step number";

// Energies of a real molecule stay far below this in size; a value beyond
// it is a garbled line, not a result. Thermal corrections are a few hartree
// at most even for large molecules.
constexpr double largest_energy = 1e7;
constexpr double largest_correction = 100;

constexpr int block_none = 0;
constexpr int block_route = 1;
constexpr int block_orientation_title = 2;  // + the dash lines seen so far
constexpr int block_orientation_rows = 4;

// Route words that are options, not methods: Gaussian's own keywords that
// stand without '=' or parentheses in a route.
constexpr std::string_view route_keywords[] = {
    "p",         "n",         "t",           "sp",     "opt",      "freq",        "frequency", "force",
    "guess",     "geom",      "geometry",    "scrf",   "iop",      "integral",    "int",       "pop",
    "population", "nosym",    "nosymm",      "symmetry", "density", "gfinput",    "gfprint",   "test",
    "units",     "scf",       "output",      "punch",  "maxdisk",  "nmr",         "polar",     "stable",
    "irc",       "scan",      "td",          "counterpoise", "prop", "allcheck",  "check",     "genchk",
    "modredundant", "modredun", "calcfc",    "readfc", "tight",    "verytight",   "symm",      "volume",
    "pressure",  "temperature", "chkbasis",  "empiricaldispersion", "nosymmetry", "fchk", "formcheck"};

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool is_dash_line(std::string_view text) { return text.size() >= 2 && text[0] == '-' && text[1] == '-'; }

// The number that starts after `text`'s leading blanks and ends at a blank,
// a comma or the end; nothing otherwise.
std::optional<double> number_at(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    if (end != text.data() + text.size() && *end != ' ' && *end != '\r' && *end != ',') return std::nullopt;
    return value;
}

// The integer after the leading blanks; `text` moves past it.
std::optional<int> integer_at(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

void note_problem(OutputLogReader& r, std::string reason) {
    if (!r.log.problem) r.log.problem = Error{r.number, std::move(reason)};
}

// "SCF Done:  E(RHF) =  -26.3723828175     A.U. after ..."
void read_energy(OutputLogReader& r, JobOutput& job, std::string_view text) {
    const std::size_t equals = text.find(") =");
    const auto energy = equals == std::string_view::npos ? std::nullopt : number_at(text.substr(equals + 3));
    if (!energy) return note_problem(r, "an 'SCF Done' line without a readable energy");
    if (std::abs(*energy) > largest_energy) return note_problem(r, "an 'SCF Done' energy beyond 10^7 hartree");
    job.scf_energy = energy;
    job.scf_line = r.number;
}

// "Thermal correction to Enthalpy=   0.186960" and the like: the value after '='.
void read_thermo_value(OutputLogReader& r, std::optional<double>& into, std::string_view text, double largest) {
    const std::size_t equals = text.find('=');
    const auto value = equals == std::string_view::npos ? std::nullopt : number_at(text.substr(equals + 1));
    if (!value || std::abs(*value) > largest)
        return note_problem(r, "a thermochemistry line without a readable value: '" +
                                   std::string(text.substr(0, std::min<std::size_t>(text.size(), 60))) + "'");
    into = value;
}

// " Temperature   298.150 Kelvin.  Pressure   1.00000 Atm."
void read_conditions(OutputLogReader& r, JobOutput& job, std::string_view text) {
    const std::size_t pressure = text.find("Pressure");
    if (text.find("Kelvin.") == std::string_view::npos || pressure == std::string_view::npos) return;
    const auto t = number_at(text.substr(std::string_view("Temperature").size()));
    const auto p = number_at(text.substr(pressure + std::string_view("Pressure").size()));
    if (!t || !p || *t <= 0 || *p <= 0) return note_problem(r, "a temperature line that does not read");
    job.thermo.temperature = t;
    job.thermo.pressure = p;
}

// The correlated methods whose total energy the reader takes, and the
// Gaussian lines it stands on (as Gaussian 09 and 16 print them, e.g.
// " E2 =    -0.9505918144D+00 EUMP2 =    -0.28670924198852D+03",
// " E3=       -0.10518801D-01     EUMP3=      -0.75012800924D+02",
// " E4(SDTQ)= -0.32671209D-02        UMP4(SDTQ)= -0.75016068045D+02",
// " DE(Corr)=  -0.20535815     E(CORR)=     -76.224... Delta=...",
// " CCSD(T)= -0.76228925389D+02").
constexpr CorrelatedEnergyLine correlated_lines[] = {
    {"mp2", "E2", "EUMP2"},
    {"mp3", "E3", "EUMP3"},
    {"mp4", "E4(SDTQ)", "UMP4(SDTQ)"},
    {"mp4(sdtq)", "E4(SDTQ)", "UMP4(SDTQ)"},
    {"mp4(sdq)", "E4(SDQ)", "UMP4(SDQ)"},
    {"mp4(dq)", "E4(DQ)", "UMP4(DQ)"},
    {"ccsd", "DE(Corr)", "E(CORR)"},
    {"ccsd(t)", "CCSD(T)", "CCSD(T)"},
};

// Methods beyond the SCF whose total energy is on lines the reader does
// not take: refused rather than reported with the reference energy.
constexpr std::string_view refused_methods[] = {
    "mp5", "qcisd", "qcisd(t)", "qcisd(tq)", "cisd", "cid", "ccd", "ccd(t)", "bd", "bd(t)", "bd(tq)",
    "b2plyp", "b2plypd", "b2plypd3", "mpw2plyp", "mpw2plypd", "dsdpbep86", "pbe0dh", "pbeqidh",
    "cbs-4m", "cbs-lq", "cbs-q", "cbs-qb3", "cbs-apno", "g1", "g2", "g2mp2", "g3", "g3mp2", "g3b3", "g3mp2b3",
    "g4", "g4mp2", "w1u", "w1bd", "w1ro", "eomccsd", "sac-ci", "casscf", "cas"};

// A Fortran number ("-0.28670924198852D+03") after `text`'s blanks.
std::optional<double> fortran_number_at(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    std::string digits(text.substr(0, std::min(text.find(' '), text.size())));
    for (char& c : digits)
        if (c == 'D' || c == 'd') c = 'E';
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A line that may hold the job's correlated energy.
void read_correlated(OutputLogReader& r, const JobOutput& job, std::string_view text) {
    bool refused = false;
    const auto wanted = correlated_energy_of(job.method, refused);
    if (!wanted || !text.starts_with(wanted->starts)) return;
    // The mark after the line's start (the first word may be the mark itself).
    const std::size_t at = text.find(wanted->mark, wanted->starts == wanted->mark ? 0 : wanted->starts.size());
    if (at == std::string_view::npos) return;
    const std::size_t equals = text.find('=', at + wanted->mark.size());
    const auto value = equals == std::string_view::npos ? std::nullopt : fortran_number_at(text.substr(equals + 1));
    if (!value || std::abs(*value) > largest_energy)
        return note_problem(r, "a '" + std::string(wanted->mark) + "' line without a readable energy");
    r.correlated = value;
    r.correlated_line = r.number;
}

// At a job's normal end: a correlated method's energy is its own total, never
// the Hartree-Fock reference of "SCF Done".
void settle_energy(OutputLogReader& r, JobOutput& job) {
    bool refused = false;
    const auto wanted = correlated_energy_of(job.method, refused);
    if (refused) {
        note_problem(r, "the energy of " + job.method.substr(0, job.method.find('/')) +
                            " is not read (its 'SCF Done' line is the Hartree-Fock reference); use HF, a DFT "
                            "method, MP2, MP3, MP4, CCSD or CCSD(T)");
    } else if (wanted && !r.correlated) {
        note_problem(r, "the route asks for " + std::string(wanted->method) + " but the job has no '" +
                            std::string(wanted->mark) + "' line");
    } else if (wanted) {
        job.scf_energy = r.correlated;
        job.scf_line = r.correlated_line;
    }
    r.correlated.reset();
    r.correlated_line = 0;
}

void read_charge(OutputLogReader& r, JobOutput& job, std::string_view text) {
    if (job.charge) return;
    text.remove_prefix(charge_mark.size());
    const auto charge = integer_at(text);
    const std::size_t equals = text.find('=');
    std::string_view rest = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    const auto multiplicity = integer_at(rest);
    if (!charge || !multiplicity || text.find("Multiplicity") == std::string_view::npos)
        return note_problem(r, "a 'Charge =' line without a charge and a multiplicity");
    // Gaussian echoes the title before its own line, and a title may begin
    // with the same words ("Charge = 0 Multiplicity = 1 - Li+ on O2"). Its
    // own line ends at the multiplicity (or names the supermolecule of a
    // counterpoise job); one with more after it is a title.
    const std::string_view after = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \r")));
    if (!after.empty() && !after.starts_with("in supermolecule")) return;
    job.charge = charge;
    job.multiplicity = multiplicity;
}

// A row of an orientation block: center number, atomic number, (atomic
// type,) x, y, z. Dummy and ghost centres (atomic number -1 or 0) are no atoms.
void read_orientation_row(OutputLogReader& r, JobOutput& job, std::string_view text) {
    const auto center = integer_at(text);
    const auto z = integer_at(text);
    if (!center || !z) return note_problem(r, "an orientation row without a centre and an atomic number");
    if (*z <= 0) return;
    if (r.first_orientation) job.atomic_numbers.push_back(*z);
    // Then the atomic type (Gaussian 03 on) and x, y, z.
    double values[4] = {};
    std::size_t count = 0;
    for (std::string_view rest = text; count < 4;) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const auto value = number_at(rest.substr(0, end));
        if (!value) break;
        values[count++] = *value;
        rest.remove_prefix(end);
    }
    if (count < 3) return;
    const Vec3 position{values[count - 3], values[count - 2], values[count - 1]};
    if (r.first_orientation) job.input_positions.push_back(position);
    job.positions.push_back(position);
}

// The first characters of the lines read_line acts on, after the blank:
// SCF Done, Sum of electronic..., Normal termination, Error termination,
// Charge =, Center (orientation block titles), Zero-point, Thermal
// correction, Temperature, '#' (the route), and the correlated energies
// (E2, E3, E4, DE(Corr), CCSD(T)).
constexpr std::array<bool, 256> first_characters = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("SNECZTD#")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// Whether read_line could do more with `line` than count it.
bool worth_reading(const OutputLogReader& r, std::string_view line) {
    if (r.block != block_none || !r.in_job) return true;
    if (r.failed || line.empty()) return false;
    const char first = line[0] == ' ' ? (line.size() > 1 ? line[1] : ' ') : line[0];
    return first_characters[static_cast<unsigned char>(first)];
}

void read_line(OutputLogReader& r, std::string_view line) {
    ++r.number;
    if (r.failed) return;
    if (line.size() > output_line_head) line = line.substr(0, output_line_head);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Gaussian writes every line after one blank; the marks read here stand
    // right after it.
    const std::string_view text = line.substr(!line.empty() && line[0] == ' ' ? 1 : 0);
    if (!r.in_job) {
        if (is_blank(text)) return;
        r.in_job = true;
        // A compound route's later step carries on the job it belongs to.
        if (text.starts_with(internal_step_mark) && !r.log.jobs.empty() && r.log.jobs.back().end == JobEnd::normal) {
            r.log.jobs.back().end = JobEnd::unfinished;
            return;
        }
        r.log.jobs.emplace_back();
    }
    JobOutput& job = r.log.jobs.back();
    if (r.block == block_route) {
        if (is_dash_line(text)) {
            r.block = block_none;
            job.method = method_of_route(job.route);
        } else {
            // Gaussian echoes the route cut into lines of fixed width, each
            // after one blank: joined back as they stand.
            job.route += line.substr(line.empty() || line[0] != ' ' ? 0 : 1);
        }
        return;
    }
    if (r.block >= block_orientation_title) {
        if (is_dash_line(text)) {
            r.block = r.block == block_orientation_rows ? block_none : r.block + 1;
        } else if (r.block == block_orientation_rows) {
            read_orientation_row(r, job, text);
        }
        return;
    }
    if (text.empty()) return;
    switch (text[0]) {
        case 'S':
            if (text.starts_with(energy_mark)) {
                read_energy(r, job, text);
            } else if (text.starts_with("Sum of electronic and ")) {
                Thermochemistry& t = job.thermo;
                if (text.starts_with("Sum of electronic and zero-point Energies="))
                    read_thermo_value(r, t.sum_zero_point, text, largest_energy);
                else if (text.starts_with("Sum of electronic and thermal Energies="))
                    read_thermo_value(r, t.sum_energy, text, largest_energy);
                else if (text.starts_with("Sum of electronic and thermal Enthalpies="))
                    read_thermo_value(r, t.sum_enthalpy, text, largest_energy);
                else if (text.starts_with("Sum of electronic and thermal Free Energies="))
                    read_thermo_value(r, t.sum_gibbs, text, largest_energy);
            }
            break;
        case 'Z':
            if (text.starts_with("Zero-point correction=")) {
                read_thermo_value(r, job.thermo.zero_point, text, largest_correction);
            }
            break;
        case 'T':
            if (text.starts_with("Thermal correction to ")) {
                const std::string_view what = text.substr(std::string_view("Thermal correction to ").size());
                if (what.starts_with("Energy=")) {
                    read_thermo_value(r, job.thermo.thermal_energy, text, largest_correction);
                } else if (what.starts_with("Enthalpy=")) {
                    read_thermo_value(r, job.thermo.thermal_enthalpy, text, largest_correction);
                    job.thermo.line = r.number;
                } else if (what.starts_with("Gibbs Free Energy=")) {
                    read_thermo_value(r, job.thermo.thermal_gibbs, text, largest_correction);
                }
            } else if (text.starts_with("Temperature ")) {
                read_conditions(r, job, text);
            }
            break;
        case 'D':
            read_correlated(r, job, text);
            break;
        case 'C':
            if (text.starts_with("CCSD(T)")) read_correlated(r, job, text);
            if (text.starts_with(charge_mark)) {
                read_charge(r, job, text);
            } else if (text.starts_with(orientation_header) && text.find("Coordinates") != std::string_view::npos) {
                // The column titles of an input, standard or Z-matrix
                // orientation block (centred titles above them); one more
                // title line and a dash line before the rows. The first
                // block gives the atoms and the starting geometry, each
                // block the geometry so far: an optimisation prints one
                // per step, the last at the geometry it ended at.
                r.first_orientation = job.atoms_line == 0;
                if (r.first_orientation) job.atoms_line = r.number;
                job.positions.clear();
                r.block = block_orientation_title + 1;
            }
            break;
        case '#':
            if (job.route.empty()) {
                job.route = text;
                r.block = block_route;
            }
            break;
        case 'N':
            if (end_mark_of(line) == JobEnd::normal) {
                job.end = JobEnd::normal;
                settle_energy(r, job);
                r.in_job = false;
            }
            break;
        case 'E':
            // Gaussian runs no later step after an error, so whatever follows
            // an error termination (timings, a second error line) still
            // belongs to the failed job.
            if (text.starts_with("E2") || text.starts_with("E3") || text.starts_with("E4")) read_correlated(r, job, text);
            if (end_mark_of(line) == JobEnd::failed) {
                job.end = JobEnd::failed;
                r.failed = true;
            }
            break;
        default:
            break;
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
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

void read_output_block(OutputLogReader& r, std::string_view block) {
    // A line cut by the previous block first.
    if (r.carry_full) {
        const void* found = std::memchr(block.data(), '\n', block.size());
        const std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data()) : block.size();
        // Keep no more of a line than is ever looked at.
        const std::size_t room = output_line_head + 1 - std::min(r.carry.size(), output_line_head + 1);
        r.carry.append(block.substr(0, std::min(room, length)));
        if (!found) return;
        read_line(r, r.carry);
        r.carry.clear();
        r.carry_full = false;
        block.remove_prefix(length + 1);
    }
    const char* p = block.data();
    const char* const end = p + block.size();
    const char* line_start = p;
    const auto end_of_line = [&](const char* newline) {
        const std::string_view line(line_start, static_cast<std::size_t>(newline - line_start));
        if (worth_reading(r, line)) read_line(r, line);
        else ++r.number;
        line_start = newline + 1;
    };
    // Most of an output is tables of numbers, and only the first byte or two
    // of a line decide whether it matters (worth_reading): the rest of a line
    // is never looked at, only its end found.
    while (p < end) {
        const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (newline == nullptr) break;
        end_of_line(static_cast<const char*>(newline));
        p = line_start;
    }
    if (line_start < end) {
        const std::size_t length = static_cast<std::size_t>(end - line_start);
        r.carry.assign(line_start, std::min(length, output_line_head + 1));
        r.carry_full = true;
    }
}

OutputLog finish_output_log(OutputLogReader& r) {
    if (r.carry_full) read_line(r, r.carry);
    r.carry.clear();
    r.carry_full = false;
    if (r.block == block_route && !r.log.jobs.empty()) r.log.jobs.back().method = method_of_route(r.log.jobs.back().route);
    r.block = block_none;
    return std::move(r.log);
}

OutputLog read_output_log(std::string_view text) {
    OutputLogReader reader;
    read_output_block(reader, text);
    return finish_output_log(reader);
}

std::optional<CorrelatedEnergyLine> correlated_energy_of(std::string_view method, bool& refused) {
    refused = false;
    std::string_view name = method.substr(0, method.find('/'));
    // Restricted, unrestricted and restricted-open forms ("ump2", "romp2").
    const auto find = [](std::string_view n) -> std::optional<CorrelatedEnergyLine> {
        for (const CorrelatedEnergyLine& line : correlated_lines)
            if (line.method == n) return line;
        return std::nullopt;
    };
    const auto is_refused = [](std::string_view n) {
        for (const std::string_view m : refused_methods)
            if (m == n) return true;
        return false;
    };
    for (const std::string_view prefix : {std::string_view(), std::string_view("r"), std::string_view("u"),
                                          std::string_view("ro")}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        if (const auto line = find(rest)) return line;
        if (is_refused(rest)) {
            refused = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string method_of_route(std::string_view route) {
    // Words at parenthesis depth 0, split at blanks and commas.
    std::vector<std::string_view> words;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= route.size(); ++i) {
        const char c = i < route.size() ? route[i] : ' ';
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (depth == 0 && (c == ' ' || c == ',' || c == '\t')) {
            std::string_view word = route.substr(start, i - start);
            while (!word.empty() && word.front() == '#') word.remove_prefix(1);
            if (!word.empty()) words.push_back(word);
            start = i + 1;
        }
    }
    // A method may hold parentheses closed before the basis ("CCSD(T)/",
    // "MP4(SDQ)/"); an option cut at a '/' inside them ("IOP(1/8=60)") is none.
    const auto closed = [](std::string_view text) {
        int open = 0;
        for (const char c : text) {
            if (c == '(') ++open;
            if (c == ')' && --open < 0) return false;
        }
        return open == 0;
    };
    for (const std::string_view word : words) {
        const std::size_t slash = word.find('/');
        if (slash != std::string_view::npos && slash > 0 && word.substr(0, slash).find('=') == std::string_view::npos &&
            closed(word.substr(0, slash)))
            return lower(word);
    }
    for (const std::string_view word : words) {
        if (word.find_first_of("=(") != std::string_view::npos) continue;
        const std::string name = lower(word);
        if (std::find(std::begin(route_keywords), std::end(route_keywords), name) == std::end(route_keywords))
            return name;
    }
    return "";
}

}  // namespace adductprep
