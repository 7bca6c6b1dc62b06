#include "qm/orca/orca_job.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/text.hpp"
#include "qm/deck_text.hpp"
#include "qm/level_of_theory.hpp"
#include "qm/output.hpp"
#include "qm/solvents.hpp"

namespace adductprep {

namespace {

// Methods ORCA 6 names as simple keywords (ORCA manual, "Density
// functionals" and "Hartree-Fock"); a dispersion correction is a keyword of
// its own (D3BJ, D3ZERO, D4) after a hyphen of the method ("b3lyp-d3bj").
constexpr std::array<Spelling, 13> orca_methods{{
    {"hf", "HF"}, {"b3lyp", "B3LYP"}, {"pbe0", "PBE0"}, {"pbe", "PBE"}, {"bp86", "BP86"}, {"tpss", "TPSS"},
    {"tpssh", "TPSSh"}, {"m062x", "M062X"}, {"m06-2x", "M062X"}, {"wb97x", "wB97X"}, {"wb97x-d3", "wB97X-D3"},
    {"wb97x-v", "wB97X-V"}, {"b97-3c", "B97-3c"},
}};
constexpr std::array<Spelling, 3> orca_dispersions{{{"d3bj", "D3BJ"}, {"d3", "D3ZERO"}, {"d4", "D4"}}};

// Solvents as ORCA 6's CPCM and SMD lists name them.
constexpr std::array<Spelling, 15> orca_solvents{{
    {"thf", "THF"}, {"water", "Water"}, {"acetonitrile", "Acetonitrile"}, {"dichloromethane", "CH2Cl2"},
    {"chloroform", "Chloroform"}, {"toluene", "Toluene"}, {"benzene", "Benzene"}, {"methanol", "Methanol"},
    {"ethanol", "Ethanol"}, {"acetone", "Acetone"}, {"dmso", "DMSO"}, {"dmf", "DMF"},
    {"diethylether", "DiethylEther"}, {"hexane", "Hexane"}, {"pyridine", "Pyridine"},
}};

// Basis sets of ORCA's library (ORCA manual, "Basis sets"), with the
// Gaussian spellings of the Pople sets.
constexpr std::array<Spelling, 24> orca_bases{{
    {"sto-3g", "STO-3G"},         {"3-21g", "3-21G"},           {"6-31g", "6-31G"},
    {"6-31g*", "6-31G*"},         {"6-31g(d)", "6-31G(d)"},     {"6-31g**", "6-31G**"},
    {"6-31g(d,p)", "6-31G(d,p)"}, {"6-31+g*", "6-31+G*"},       {"6-31+g(d)", "6-31+G(d)"},
    {"6-311g*", "6-311G*"},       {"6-311g**", "6-311G**"},     {"6-311+g**", "6-311+G**"},
    {"6-311+g(d,p)", "6-311+G(d,p)"}, {"6-311++g**", "6-311++G**"}, {"def2-svp", "def2-SVP"},
    {"def2-tzvp", "def2-TZVP"},   {"def2-tzvpp", "def2-TZVPP"}, {"def2-qzvp", "def2-QZVP"},
    {"ma-def2-svp", "ma-def2-SVP"}, {"ma-def2-tzvp", "ma-def2-TZVP"}, {"cc-pvdz", "cc-pVDZ"},
    {"cc-pvtz", "cc-pVTZ"},       {"aug-cc-pvdz", "aug-cc-pVDZ"}, {"aug-cc-pvtz", "aug-cc-pVTZ"},
}};

// The keywords of a METHOD/BASIS ("B3LYP-D3BJ 6-31G*"); nothing when the
// writer does not know it.
std::optional<std::string> keywords_of(std::string_view given) {
    const auto level = level_of_theory(given);
    if (!level) return std::nullopt;
    const Spelling* basis = spelled(orca_bases, level->basis);
    if (!basis) return std::nullopt;
    if (const Spelling* method = spelled(orca_methods, level->method))
        return std::string(method->written) + " " + std::string(basis->written);
    const std::size_t hyphen = level->method.rfind('-');
    if (hyphen == std::string::npos) return std::nullopt;
    const Spelling* method = spelled(orca_methods, std::string_view(level->method).substr(0, hyphen));
    const Spelling* dispersion = spelled(orca_dispersions, std::string_view(level->method).substr(hyphen + 1));
    if (!method || !dispersion || method->given == "hf") return std::nullopt;
    return std::string(method->written) + " " + std::string(dispersion->written) + " " + std::string(basis->written);
}

std::string job_name_of(const JobSettings& settings) {
    if (!settings.job_name.empty()) return settings.job_name;
    std::string name(trimmed(settings.checkpoint_name));
    if (name.size() > 4 && name.substr(name.size() - 4) == ".chk") name.resize(name.size() - 4);
    return name.empty() ? "job" : name;
}

void add_line(Sink& sink, std::string_view line) {
    sink.text += line;
    sink.text += '\n';
    flush_if_full(sink);
}

void write_resources(Sink& sink, const JobSettings& settings) {
    const long long processes = settings.processor_count > 0 ? settings.processor_count : 1;
    if (settings.processor_count > 0) add_line(sink, "%pal nprocs " + std::to_string(settings.processor_count) + " end");
    // %maxcore is per process: the job's memory shared out.
    if (const long long mib = memory_mib(settings.memory)) add_line(sink, "%maxcore " + std::to_string(std::max(1LL, mib / processes)));
}

const std::string_view job_words[] = {"opt", "freq", "sp", "tightopt", "looseopt", "verytightopt", "numfreq",
                                      "tightscf", "verytightscf", "loosescf", "usesym", "nousesym", "nori",
                                      "nocosx", "rijcosx", "ri", "rks", "uks", "roks", "miniprint", "normalprint", "largeprint",
                                      "printbasis", "moread", "d3bj", "d3zero", "d3", "d4", "cpcm", "smd"};

bool is_basis_word(std::string_view word) {
    if (spelled(orca_bases, word)) return true;
    for (const std::string_view head : {"sto-", "3-21", "6-31", "def2-", "ma-def2", "cc-p", "aug-cc", "def2/"})
        if (word.substr(0, head.size()) == head) return true;
    return false;
}

}  // namespace

std::string orca_method_of_keywords(std::string_view keywords) {
    std::string method;
    std::string basis;
    for (const std::string_view word : words_of(keywords)) {
        std::string low = lower_case(word);
        if (low == "!") continue;
        if (!low.empty() && low.front() == '!') low.erase(0, 1);
        if (low.empty()) continue;
        if (is_basis_word(low)) {
            if (basis.empty() && low.find('/') == std::string::npos) basis = low;
            continue;
        }
        const std::string head = low.substr(0, low.find('('));
        if (std::find(std::begin(job_words), std::end(job_words), head) != std::end(job_words)) continue;
        // The reference of Hartree-Fock is not another method.
        if (low == "rhf" || low == "uhf" || low == "rohf") low = "hf";
        if (method.empty()) method = low;
    }
    if (basis.empty()) return method;
    return method + "/" + basis;
}

std::optional<std::string> orca_settings_problem(const JobSettings& settings) {
    for (const auto& [option, given] : {std::pair{"--method1", &settings.method1}, std::pair{"--method2", &settings.method2}}) {
        if (keywords_of(*given)) continue;
        const auto level = level_of_theory(*given);
        std::string why = std::string(option) + " '" + *given + "': ";
        if (!level) return why + "ORCA's jobs need METHOD/BASIS, e.g. B3LYP/6-31G*";
        if (!spelled(orca_bases, level->basis))
            return why + "the ORCA writer knows the basis sets " + names_of(orca_bases, &Spelling::written);
        return why + "the ORCA writer knows the methods " + names_of(orca_methods, &Spelling::written) +
               " (a dispersion correction as -D3BJ, -D3 or -D4 after a functional)";
    }
    if (!solvent_named(settings.solvent)) return "--solvent '" + settings.solvent + "': known solvents are " + known_solvent_names();
    if (!spelled(orca_solvents, settings.solvent))
        return "--solvent " + settings.solvent + ": the ORCA writer knows the solvents " + names_of(orca_solvents, &Spelling::written);
    if (!memory_mib(settings.memory)) return "--mem '" + settings.memory + "': ORCA's %maxcore needs a size in MB or GB";
    return std::nullopt;
}

void write_orca_job(Sink& sink, const Outcome& geometry, const JobSettings& settings) {
    const std::vector<DeckAtom> atoms = deck_atoms(geometry);
    const std::string method1 = keywords_of(settings.method1).value_or(settings.method1);
    const std::string method2 = keywords_of(settings.method2).value_or(settings.method2);
    const Spelling* solvent = spelled(orca_solvents, settings.solvent);
    const std::string solvent_name(solvent ? solvent->written : std::string_view(settings.solvent));
    const std::string charge = std::to_string(geometry.charge) + " " + std::to_string(geometry.multiplicity);
    const std::string previous_geometry = "* xyzfile " + charge + " " + job_name_of(settings) + ".xyz";

    add_line(sink, "# " + settings.title);
    add_line(sink, "! " + method1 + " Opt");
    write_resources(sink, settings);
    add_line(sink, "* xyz " + charge);
    for (const DeckAtom& atom : atoms) {
        append_atom_line(sink.text, atom);
        flush_if_full(sink);
    }
    add_line(sink, "*");

    add_line(sink, "");
    add_line(sink, "$new_job");
    add_line(sink, "! " + method2 + " Opt" + (settings.frequencies ? " Freq" : ""));
    write_resources(sink, settings);
    const auto bonds = deck_bonds(atoms);
    if (!bonds.empty()) {
        // Atoms counted from 0; C: held at the length the job starts from.
        add_line(sink, "%geom");
        add_line(sink, "  Constraints");
        for (const auto& [a, b] : bonds) {
            sink.text += "    { B ";
            sink.text += std::to_string(a);
            sink.text += ' ';
            sink.text += std::to_string(b);
            sink.text += " C }\n";
            flush_if_full(sink);
        }
        add_line(sink, "  end");
        add_line(sink, "end");
    }
    add_line(sink, previous_geometry);

    add_line(sink, "");
    add_line(sink, "$new_job");
    add_line(sink, "! " + method2 + " CPCM(" + solvent_name + ")");
    write_resources(sink, settings);
    if (settings.solvent_model == 2) {
        add_line(sink, "%cpcm");
        add_line(sink, "  smd true");
        add_line(sink, "  SMDsolvent \"" + solvent_name + "\"");
        add_line(sink, "end");
    }
    add_line(sink, previous_geometry);
}

std::string orca_title_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
    return out;
}

bool orca_position_fits(Vec3 position) {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

namespace {

// The parts of an input read back: each job's keywords, the first job's
// molecule.
struct OrcaInput {
    std::vector<std::string> keywords;  // each job's "!" lines joined
    std::optional<int> charge;
    std::optional<int> multiplicity;
    JobGeometry geometry;
    long processors = 0;
    long long maxcore = 0;
    std::optional<Error> problem;
};

OrcaInput read_input(std::string_view text) {
    OrcaInput input;
    input.keywords.emplace_back();
    const auto lines = lines_of(text);
    bool in_atoms = false;
    bool seen_atoms = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        std::string_view line = lines[i];
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::string_view bare = trimmed(line);
        if (in_atoms) {
            if (bare == "*") {
                in_atoms = false;
                continue;
            }
            const auto words = words_of(bare);
            const auto x = words.size() == 4 ? strict_number(words[1]) : std::nullopt;
            const auto y = words.size() == 4 ? strict_number(words[2]) : std::nullopt;
            const auto z = words.size() == 4 ? strict_number(words[3]) : std::nullopt;
            if (!x || !y || !z || atomic_number_of_symbol(words[0]) == 0) {
                input.problem = Error{number, "is not an element symbol with three coordinates"};
                return input;
            }
            input.geometry.symbols.emplace_back(words[0]);
            input.geometry.positions.push_back({*x, *y, *z});
            continue;
        }
        const std::string low = lower_case(bare);
        if (low == "$new_job") {
            input.keywords.emplace_back();
        } else if (!low.empty() && low.front() == '!') {
            std::string& keywords = input.keywords.back();
            if (!keywords.empty()) keywords += ' ';
            keywords += bare.substr(1);
        } else if (!low.empty() && low.front() == '*' && !seen_atoms) {
            // The words point into `rest`, which must outlive them.
            const std::string rest = low.substr(1);
            const auto words = words_of(rest);
            if (words.size() >= 3 && (words[0] == "xyz" || words[0] == "xyzfile")) {
                input.charge = strict_integer<int>(words[1]);
                input.multiplicity = strict_integer<int>(words[2]);
                if (!input.charge || !input.multiplicity) {
                    input.problem = Error{number, "is not '* xyz charge multiplicity'"};
                    return input;
                }
                seen_atoms = true;
                in_atoms = words[0] == "xyz";
            }
        } else if (low.substr(0, 4) == "%pal") {
            const auto words = words_of(low);
            for (std::size_t w = 0; w + 1 < words.size(); ++w)
                if (words[w] == "nprocs") {
                    const auto count = strict_integer<long>(words[w + 1]);
                    if (!count || *count < 1) {
                        input.problem = Error{number, "nprocs is not followed by a processor count"};
                        return input;
                    }
                    input.processors = std::max(input.processors, *count);
                }
        } else if (low.substr(0, 8) == "%maxcore") {
            const auto words = words_of(low);
            const auto size = words.size() == 2 ? strict_integer<long long>(words[1]) : std::nullopt;
            if (!size || *size < 1) {
                input.problem = Error{number, "is not '%maxcore' and a size in MB"};
                return input;
            }
            input.maxcore = std::max(input.maxcore, *size);
        }
    }
    if (in_atoms) input.problem = Error{static_cast<long>(lines.size()), "the atoms of the first job have no closing '*'"};
    else if (!seen_atoms) input.problem = Error{static_cast<long>(lines.size()), "holds no '* xyz charge multiplicity' block"};
    return input;
}

}  // namespace

JobFileFacts read_orca_job_facts(std::string_view text) { return read_orca_job_file(text).facts; }

JobDescription read_orca_job_file(std::string_view text) {
    OrcaInput input = read_input(text);
    JobDescription job;
    for (const std::string& keywords : input.keywords) job.facts.methods.push_back(orca_method_of_keywords(keywords));
    job.facts.charge = input.charge;
    job.facts.multiplicity = input.multiplicity;
    job.facts.symbols = input.geometry.symbols;
    if (input.problem) {
        job.geometry = *input.problem;
        job.resources = *input.problem;
        return job;
    }
    if (input.geometry.symbols.empty()) job.geometry = Error{1, "the first job holds no atoms"};
    else job.geometry = std::move(input.geometry);
    JobResources resources;
    resources.cpus = input.processors;
    resources.memory_mib = input.maxcore * std::max(1L, input.processors);
    job.resources = resources;
    return job;
}

bool orca_memory_size(std::string_view value) { return memory_mib(value) > 0; }

}  // namespace adductprep
