#include "qm/nwchem/nwchem_job.hpp"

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

// Exchange-correlation functionals as the NWChem manual's DFT "XC" directive
// names them; "hf" runs the SCF module instead.
constexpr std::array<Spelling, 7> nwchem_functionals{{
    {"b3lyp", "b3lyp"}, {"pbe0", "pbe0"}, {"pbe", "xpbe96 cpbe96"}, {"bp86", "becke88 perdew86"},
    {"tpss", "xtpss03 ctpss03"}, {"m062x", "m06-2x"}, {"m06-2x", "m06-2x"},
}};
// Grimme's corrections, the DFT "disp vdw" values of the manual.
constexpr std::array<Spelling, 2> nwchem_dispersions{{{"d3bj", "disp vdw 4"}, {"d3", "disp vdw 3"}}};
// Basis sets of NWChem's library, with the Gaussian spellings of the Pople sets.
constexpr std::array<Spelling, 21> nwchem_bases{{
    {"sto-3g", "sto-3g"},         {"3-21g", "3-21g"},         {"6-31g", "6-31g"},
    {"6-31g*", "6-31g*"},         {"6-31g(d)", "6-31g*"},     {"6-31g**", "6-31g**"},
    {"6-31g(d,p)", "6-31g**"},    {"6-31+g*", "6-31+g*"},     {"6-31+g(d)", "6-31+g*"},
    {"6-311g*", "6-311g*"},       {"6-311g**", "6-311g**"},   {"6-311+g**", "6-311+g**"},
    {"6-311+g(d,p)", "6-311+g**"}, {"6-311++g**", "6-311++g**"}, {"def2-svp", "def2-svp"},
    {"def2-tzvp", "def2-tzvp"},   {"def2-tzvpp", "def2-tzvpp"}, {"cc-pvdz", "cc-pvdz"},
    {"cc-pvtz", "cc-pvtz"},       {"aug-cc-pvdz", "aug-cc-pvdz"}, {"aug-cc-pvtz", "aug-cc-pvtz"},
}};

struct Translation {
    std::string theory;      // "dft" or "scf"
    std::string xc;          // the functional's words; empty for scf
    std::string dispersion;  // a "disp vdw n" line, or empty
    std::string basis;
};

std::optional<Translation> translated(std::string_view given) {
    const auto level = level_of_theory(given);
    if (!level) return std::nullopt;
    const Spelling* basis = spelled(nwchem_bases, level->basis);
    if (!basis) return std::nullopt;
    if (level->method == "hf") return Translation{"scf", "", "", std::string(basis->written)};
    if (const Spelling* xc = spelled(nwchem_functionals, level->method))
        return Translation{"dft", std::string(xc->written), "", std::string(basis->written)};
    const std::size_t hyphen = level->method.rfind('-');
    if (hyphen == std::string::npos) return std::nullopt;
    const Spelling* xc = spelled(nwchem_functionals, std::string_view(level->method).substr(0, hyphen));
    const Spelling* dispersion = spelled(nwchem_dispersions, std::string_view(level->method).substr(hyphen + 1));
    if (!xc || !dispersion) return std::nullopt;
    return Translation{"dft", std::string(xc->written), std::string(dispersion->written), std::string(basis->written)};
}

void add_line(Sink& sink, std::string_view line) {
    sink.text += line;
    sink.text += '\n';
    flush_if_full(sink);
}

// The basis and the method block of a level of theory.
// `fresh_guess`: the orbitals start from atomic densities, not from the
// task before. After "geometry adjust" NWChem turns the molecule to its own
// frame, and the previous task's orbitals, read in that frame, led the SCF
// of methylamine at HF/STO-3G to a state 1.1 hartree above the ground state.
void write_level(Sink& sink, const Translation& level, int multiplicity, bool fresh_guess = false) {
    add_line(sink, "basis");
    add_line(sink, "  * library " + level.basis);
    add_line(sink, "end");
    if (level.theory == "scf") {
        add_line(sink, "scf");
        if (fresh_guess) add_line(sink, "  vectors input atomic");
        // Open shells: unrestricted, the unpaired electrons high-spin.
        if (multiplicity > 1) {
            add_line(sink, "  uhf");
            add_line(sink, "  nopen " + std::to_string(multiplicity - 1));
        } else {
            add_line(sink, "  rhf");
        }
        add_line(sink, "end");
    } else {
        add_line(sink, "dft");
        if (fresh_guess) add_line(sink, "  vectors input atomic");
        add_line(sink, "  xc " + level.xc);
        if (!level.dispersion.empty()) add_line(sink, "  " + level.dispersion);
        add_line(sink, "  mult " + std::to_string(multiplicity));
        add_line(sink, "end");
    }
}

std::string job_name_of(const JobSettings& settings) {
    if (!settings.job_name.empty()) return settings.job_name;
    std::string name(trimmed(settings.checkpoint_name));
    if (name.size() > 4 && name.substr(name.size() - 4) == ".chk") name.resize(name.size() - 4);
    return name.empty() ? "job" : name;
}

// A title in quotes holds no quote of its own.
std::string quoted_title(std::string_view title) {
    std::string out = "\"";
    for (const char c : title) out += c == '"' ? '\'' : c;
    return out + "\"";
}

}  // namespace

std::optional<std::string> nwchem_settings_problem(const JobSettings& settings) {
    for (const auto& [option, given] : {std::pair{"--method1", &settings.method1}, std::pair{"--method2", &settings.method2}}) {
        if (translated(*given)) continue;
        const auto level = level_of_theory(*given);
        std::string why = std::string(option) + " '" + *given + "': ";
        if (!level) return why + "NWChem's jobs need METHOD/BASIS, e.g. B3LYP/6-31G*";
        if (!spelled(nwchem_bases, level->basis)) return why + "the NWChem writer knows the basis sets " + names_of(nwchem_bases, &Spelling::given);
        return why + "the NWChem writer knows the methods hf, " + names_of(nwchem_functionals, &Spelling::given) +
               " (a dispersion correction as -D3BJ or -D3 after a functional)";
    }
    if (!solvent_named(settings.solvent)) return "--solvent '" + settings.solvent + "': known solvents are " + known_solvent_names();
    if (settings.solvent_model == 2)
        return "--solvent-model smd: NWChem's solvation job here is COSMO with the solvent's dielectric constant "
               "(--solvent-model pcm)";
    if (!memory_mib(settings.memory)) return "--mem '" + settings.memory + "': NWChem's memory directive needs a size in MB or GB";
    return std::nullopt;
}

namespace {

// The optimiser's step limit for both optimisations. An adduct's soft modes
// (a borane turning about its new bond) and the held bonds of job 2 take
// more than the driver's default of 20 steps: methylamine-BH3 at HF/STO-3G
// stopped unconverged at 20 and converged within 100. Gaussian's job 2 is
// given 500 cycles.
constexpr int optimiser_steps = 100;

void write_optimiser_steps(Sink& sink) {
    add_line(sink, "driver");
    add_line(sink, "  maxiter " + std::to_string(optimiser_steps));
    add_line(sink, "end");
}

}  // namespace

void write_nwchem_job(Sink& sink, const Outcome& geometry, const JobSettings& settings) {
    const std::vector<DeckAtom> atoms = deck_atoms(geometry);
    const Translation fallback{"dft", "", "", ""};
    const Translation level1 = translated(settings.method1).value_or(fallback);
    const Translation level2 = translated(settings.method2).value_or(fallback);
    const Solvent* solvent = solvent_named(settings.solvent);

    add_line(sink, "echo");
    add_line(sink, "start " + job_name_of(settings));
    add_line(sink, "title " + quoted_title(settings.title));
    if (const long long mib = memory_mib(settings.memory)) add_line(sink, "memory total " + std::to_string(mib) + " mb");
    add_line(sink, "charge " + std::to_string(geometry.charge));
    // Atoms in the order written, never moved to a symmetric frame.
    add_line(sink, "geometry units angstroms noautosym nocenter");
    for (const DeckAtom& atom : atoms) {
        append_atom_line(sink.text, atom);
        flush_if_full(sink);
    }
    add_line(sink, "end");
    write_optimiser_steps(sink);
    write_level(sink, level1, geometry.multiplicity);
    add_line(sink, "task " + level1.theory + " optimize");

    add_line(sink, "");
    write_optimiser_steps(sink);
    write_level(sink, level2, geometry.multiplicity, true);
    const auto bonds = deck_bonds(atoms);
    if (!bonds.empty()) {
        // Atoms counted from 1; constant: held at the length the task starts from.
        add_line(sink, "geometry adjust");
        add_line(sink, "  zcoord");
        for (const auto& [a, b] : bonds) {
            sink.text += "    bond ";
            sink.text += std::to_string(a + 1);
            sink.text += ' ';
            sink.text += std::to_string(b + 1);
            sink.text += " constant\n";
            flush_if_full(sink);
        }
        add_line(sink, "  end");
        add_line(sink, "end");
    }
    add_line(sink, "task " + level2.theory + " optimize");
    if (settings.frequencies) add_line(sink, "task " + level2.theory + " freq");

    add_line(sink, "");
    add_line(sink, "cosmo");
    add_line(sink, "  dielec " + shortest_number(solvent ? solvent->dielectric : 0.0));
    add_line(sink, "end");
    add_line(sink, "task " + level2.theory + " energy");
}

std::string nwchem_title_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
    return out;
}

bool nwchem_position_fits(Vec3 position) {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

NwchemInput read_nwchem_input(std::string_view text) {
    NwchemInput input;
    input.charge = 0;
    std::string block;      // the compound directive being read ("basis", "dft", ...), empty at the top
    std::string basis;
    std::string xc;
    std::optional<int> dft_mult;
    std::optional<int> scf_open;
    bool geometry_read = false;
    bool in_atoms = false;
    const auto lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        std::string_view line = lines[i];
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::string low = lower_case(trimmed(line));
        const auto words = words_of(low);
        if (words.empty()) continue;
        if (in_atoms) {
            if (words[0] == "end") {
                in_atoms = false;
                geometry_read = true;
                block.clear();
                continue;
            }
            if (words[0] == "zcoord" || words[0] == "symmetry" || words[0] == "zmatrix" || words[0] == "system") {
                block = "geometry-" + std::string(words[0]);
                in_atoms = false;
                continue;
            }
            const auto original = words_of(trimmed(line));
            const auto x = original.size() >= 4 ? strict_number(original[1]) : std::nullopt;
            const auto y = original.size() >= 4 ? strict_number(original[2]) : std::nullopt;
            const auto z = original.size() >= 4 ? strict_number(original[3]) : std::nullopt;
            if (!x || !y || !z || atomic_number_of_symbol(original[0]) == 0) {
                input.problem = Error{number, "is not an element symbol with three coordinates"};
                return input;
            }
            input.geometry.symbols.emplace_back(original[0]);
            input.geometry.positions.push_back({*x, *y, *z});
            continue;
        }
        if (!block.empty()) {
            if (words[0] == "end") {
                // A sub-block's end (zcoord inside geometry) leaves the outer block open.
                if (block.rfind("geometry-", 0) == 0) block = "geometry";
                else block.clear();
                continue;
            }
            if (block == "basis" && words.size() >= 3 && words[1] == "library") basis = std::string(words[2]);
            if (block == "dft" && words[0] == "xc") {
                xc.clear();
                for (std::size_t w = 1; w < words.size(); ++w) {
                    if (!xc.empty()) xc += ' ';
                    xc += words[w];
                }
            }
            if (block == "dft" && words[0] == "mult" && words.size() == 2) dft_mult = strict_integer<int>(words[1]);
            if (block == "scf" && words[0] == "nopen" && words.size() == 2) scf_open = strict_integer<int>(words[1]);
            continue;
        }
        if (words[0] == "geometry") {
            const bool adjust = std::find(words.begin(), words.end(), "adjust") != words.end();
            block = "geometry";
            in_atoms = !adjust && !geometry_read;
            if (!in_atoms) block = "geometry";
        } else if (words[0] == "basis" || words[0] == "dft" || words[0] == "scf" || words[0] == "cosmo" ||
                   words[0] == "driver" || words[0] == "property" || words[0] == "mp2" || words[0] == "freq" ||
                   words[0] == "vib") {
            block = std::string(words[0]);
        } else if (words[0] == "charge" && words.size() == 2) {
            input.charge = strict_integer<int>(words[1]);
            if (!input.charge) {
                input.problem = Error{number, "is not 'charge' and a whole number"};
                return input;
            }
        } else if (words[0] == "memory") {
            for (std::size_t w = 1; w + 1 < words.size(); ++w) {
                const auto size = strict_integer<long long>(words[w]);
                if (!size) continue;
                if (words[w + 1] == "mb") input.memory_mib = *size;
                if (words[w + 1] == "gb") input.memory_mib = *size * 1024;
                break;
            }
        } else if (words[0] == "task" && words.size() >= 2) {
            NwchemTask task;
            task.line = std::string(trimmed(low));
            const std::string_view theory = words[1];
            const std::string_view operation = words.size() >= 3 ? words[2] : "energy";
            task.frequencies = operation == "freq" || operation == "frequencies" || operation == "hessian";
            if (theory == "scf") task.method = "hf/" + basis;
            else if (theory == "dft") task.method = xc + "/" + basis;
            else task.method = std::string(theory) + "/" + basis;
            input.tasks.push_back(std::move(task));
        }
    }
    if (in_atoms) input.problem = Error{static_cast<long>(lines.size()), "the geometry block has no 'end'"};
    input.multiplicity = dft_mult ? dft_mult : scf_open ? std::optional<int>(*scf_open + 1) : std::optional<int>(1);
    return input;
}

JobDescription read_nwchem_job_file(std::string_view text) {
    NwchemInput input = read_nwchem_input(text);
    JobDescription job;
    for (std::size_t t = 0; t < input.tasks.size(); ++t)
        if (!(input.tasks[t].frequencies && t > 0)) job.facts.methods.push_back(input.tasks[t].method);
    job.facts.charge = input.charge;
    job.facts.multiplicity = input.multiplicity;
    job.facts.symbols = input.geometry.symbols;
    if (input.problem) {
        job.geometry = *input.problem;
        job.resources = *input.problem;
        return job;
    }
    if (input.geometry.symbols.empty()) job.geometry = Error{1, "holds no geometry block with atoms"};
    else job.geometry = std::move(input.geometry);
    JobResources resources;
    resources.cpus = 1;
    resources.memory_mib = input.memory_mib;
    job.resources = resources;
    return job;
}

bool nwchem_memory_size(std::string_view value) { return memory_mib(value) > 0; }

}  // namespace adductprep
