#include "cli/scan.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.hpp"
#include "formats/shown.hpp"
#include "qm/programs.hpp"
#include "qm/solvents.hpp"
#include "workflow/scan.hpp"

namespace adductprep {

namespace {

constexpr std::string_view scan_usage =
    "usage: adductprep scan [options] FILE...\n"
    "       adductprep scan --help\n"
    "\n"
    "Reads molecules from XYZ files (count line, comment line, one line per atom;\n"
    "several molecules may follow one another; charge=N in the comment line),\n"
    "MOL and SDF files (V2000 or V3000; every record; the title line names the\n"
    "molecule; formal charges summed), SMILES files (one molecule a line:\n"
    "SMILES, blanks, its name; # starts a comment line; hydrogens added, 3D\n"
    "from RDKit's ETKDG and MMFF94, the lowest of --conformers; formal charges\n"
    "summed), chosen by the extension (.xyz, .mol, .sdf, .sd, .smi, .smiles)\n"
    "or --format; - is standard input (XYZ unless --format says otherwise).\n"
    "Writes one job file per request into DIR (Gaussian's, or --program's),\n"
    "then DIR/manifest.csv (with each job's route settings and program). A\n"
    "molecule's own charge carries into every job. A SMILES line's name names\n"
    "its files, made file-safe: other characters than letters, digits, . + - _\n"
    "become _, a name met before gets _2, _3, ... DIR/scan-incomplete is there\n"
    "while the scan runs:\n"    "left by an interrupted scan, it makes collect and submit refuse the folder\n"
    "until the same scan is run again.\n"
    "\n"
    "Requests for each molecule:\n"
    "  adducts       each site x each group (run mode 0)\n"
    "  --anions      an anion at each acid site (run mode 1)\n"
    "  --replace     Li, BH3, BF3 in place of an acid site's hydrogen (run mode 2)\n"
    "  references    the free molecule, and once per folder the isolated acids\n"
    "Atoms equivalent in the bond graph give one request, for the lowest number.\n"
    "\n"
    "Options:\n"
    "  -o DIR              output folder (default: the current one; created)\n"
    "  --format xyz|mol|sdf|smi\n"
    "                      read every FILE in this format, whatever its extension\n"
    "  --conformers N      SMILES: embed N conformers (default 10), optimise each\n"
    "                      with MMFF94, write the lowest; with --relax, relax\n"
    "                      every request on each kept conformer (and on the\n"
    "                      first embedded) and write the lowest (N times the\n"
    "                      xtb runs at most); XYZ, MOL and SDF keep the\n"
    "                      geometry given\n"
    "  --groups LIST       comma-separated, from H,Li,BH3,BF3 (default: all four)\n"
    "  --sites auto|all|LIST\n"
    "                      auto (default): atoms with a lone pair to give: O, P,\n"
    "                      S, F, Cl; N unless its three neighbours lie in a plane\n"
    "                      (angles sum 355 degrees or more: nitro, amide, pyrrole\n"
    "                      N) or its two in a line (170 or more: azide centre,\n"
    "                      isonitrile N); C with one neighbour and no hydrogen\n"
    "                      (CO, isonitrile C). all: every atom but hydrogen;\n"
    "                      LIST: atoms 4,7,... (the manifest says why auto would\n"
    "                      not offer one)\n"
    "  --acid-sites auto|all\n"
    "                      auto (default): O, N, S and P bearing a hydrogen;\n"
    "                      all: any atom bearing one\n"
    "  --anions, --replace anions and replacements at the acid sites\n"
    "  --all-equivalent    a request for every atom of a symmetry class\n"
    "  --no-references     no free-molecule and no isolated-acid jobs\n"
    "  --no-bare-sites     a site with hydrogens but no heavy neighbour is refused\n"
    "                      (by default, --bare-sites, its first hydrogen stands in)\n"
    "  --program NAME      the program of the job files: gaussian (default; three\n"
    "                      jobs joined by --Link1--, NAME.com) or xtb (one GFN2-xTB\n"
    "                      optimisation, NAME.xyz with its command line in the\n"
    "                      comment line; --solvent alpb: ALPB THF)\n"
    "  --nproc N           processors per job (default 8)\n"
    "  --mem SIZE          memory per job, Gaussian's %mem (default 500MB;\n"
    "                      a number and KB, MB, GB, TB, KW, MW, GW or TW)\n"
    "  --solvent NAME      solvent of the third job (default thf; acetonitrile,\n"
    "                      water, dichloromethane, ...: an unknown name is\n"
    "                      refused with the list); a model name (pcm, smd;\n"
    "                      xtb: alpb): the model, as --solvent-model\n"
    "  --solvent-model pcm|smd\n"
    "                      solvation model of the third job (default pcm; xtb:\n"
    "                      alpb)\n"
    "  --freq              frequencies in the second job (H and G in the tables)\n"
    "  --method1 TEXT, --method2 TEXT\n"
    "                      replace the words method1 and method2 in the routes;\n"
    "                      a longer route is broken at blanks, lines of 80 columns\n"
    "  --dry-run           print the manifest on standard output, write nothing\n"
    "                      (and run no xtb)\n"
    "  --force             replace a manifest.csv that is not adductprep's\n"
    "\n"
    "Relaxation with GFN2-xTB (the xtb program, Debian package xtb):\n"
    "  --relax             optimise every geometry with xtb before writing its job,\n"
    "                      from each lone pair of the site (and Li+ between two\n"
    "                      sites), each checked by a Hessian to be a minimum;\n"
    "                      the manifest's relax_status (converged, moved,\n"
    "                      saddle, not converged, failed), relax_energy_hartree,\n"
    "                      relax_enthalpy_hartree, relax_gibbs_hartree,\n"
    "                      coordination and same_as say how it went, and for\n"
    "                      a SMILES of several conformers, conformers (\"3 of\n"
    "                      7\": the third of the 7 relaxed gave the lowest)\n"
    "  --relax-solvent NAME|none\n"
    "                      ALPB implicit solvent (default thf); none: gas phase,\n"
    "                      the setting for an H+ scale (a continuum solvates\n"
    "                      small ions best: in THF ammonia comes out above\n"
    "                      trimethylamine)\n"
    "  --relax-timeout SECONDS\n"
    "                      time limit of one relaxation (default 600)\n"
    "  --jobs N            relaxations at once, one thread each (default: the\n"
    "                      number of processors)\n"
    "Finished relaxations are kept in DIR/xtb-cache and reused by a later run.\n"
    "\n"
    "Starting from another folder's outputs (e.g. xtb jobs run by submit):\n"
    "  --start-from FROM   each request starts from the final geometry of the\n"
    "                      same species (molecule, kind, site, group) in scan\n"
    "                      folder FROM, from its output checked as collect\n"
    "                      checks it; a species without a usable one (no row,\n"
    "                      missing, unfinished, failed, stale or mismatched\n"
    "                      output, other atoms) is refused, with status 65;\n"
    "                      the row's message names the output used; not with\n"
    "                      --relax\n"
    "\n"
    "A molecule's comment line may hold sites=auto|all|4,7: its sites, in place\n"
    "of --sites. A folder that has a manifest gets the new rows merged in: a\n"
    "request asked again replaces its row and job file (outputs of a job file\n"
    "written with other content are moved aside to <output>.stale), all other\n"
    "rows stay. Scans into one folder at once keep every row.\n"
    "\n"
    "Status 0: every request written or refused by the chemistry (a refusal is\n"
    "a manifest row; so is a failed relaxation); 2: usage error; 65: a molecule\n"
    "file or a SMILES line can not be read (the others are still scanned; with\n"
    "no molecule read, nothing is written), or --start-from has no usable\n"
    "output for a request (its row is refused, the others written); 69:\n"
    "--relax without xtb installed; 73: DIR/manifest.csv is not adductprep's\n"
    "(see --force); 74: a file can not be written.\n"
    "\n"
    "The manual: doc/scan.md in the source (man adductprep when installed).\n";

// Before every message of the command, the usage errors' too.
constexpr MessageHead command_head = message_head("scan");

// The options whose values depend on the program, checked once it is known
// (--program may come after them).
struct ProgramValues {
    std::string program;
    std::optional<std::string> solvent;  // a model's name
    bool solvent_or_name = false;         // given as --solvent: a solvent's name would do too
    std::optional<std::string> memory;
};

// Checks and stores the value of the valued option `name`.
std::optional<std::string> set_value(ScanOptions& options, ProgramValues& later, std::string_view name,
                                     std::string_view value) {
    // A line end in --method1 would start a new line of every job file
    // (a "--Link1--" of its own); no value has a use for control bytes.
    if (has_control_byte(value))
        return std::string(name) + ": '" + escaped(value) + "' holds a control character";
    if (name == "-o") {
        if (value.empty()) return "-o: the folder name is empty";
        options.folder = std::string(value);
    } else if (name == "--groups") {
        return set_groups(options.choices, value);
    } else if (name == "--sites") {
        return set_sites(options.choices, value);
    } else if (name == "--acid-sites") {
        if (value != "auto" && value != "all") return "--acid-sites: '" + std::string(value) + "' is not auto or all";
        options.choices.all_acid_sites = value == "all";
    } else if (name == "--nproc") {
        const auto count = positive_integer(value);
        if (!count) return "--nproc: '" + std::string(value) + "' is not a positive integer";
        options.processor_count = *count;
    } else if (name == "--program") {
        if (value.empty()) return "--program: the name is empty";
        later.program = std::string(value);
    } else if (name == "--solvent-model") {
        later.solvent = std::string(value);
    } else if (name == "--solvent") {
        // A model's name keeps its old meaning; any other is a solvent's.
        if (const Solvent* solvent = solvent_named(value)) {
            options.solvent = std::string(solvent->name);
        } else {
            later.solvent = std::string(value);
            later.solvent_or_name = true;
        }
    } else if (name == "--mem") {
        later.memory = std::string(value);
    } else if (name == "--format") {
        options.format = format_named(value);
        if (options.format == nullptr) {
            return "--format: '" + on_one_line(value) + "' is not " + format_names();
        }
    } else if (name == "--conformers") {
        const auto count = positive_integer(value);
        if (!count || *count > 1000) return "--conformers: '" + std::string(value) + "' is not a number from 1 to 1000";
        options.read.conformers = *count;
    } else if (name == "--jobs") {
        const auto count = positive_integer(value);
        if (!count) return "--jobs: '" + std::string(value) + "' is not a positive integer";
        options.jobs = *count;
    } else if (name == "--relax-solvent") {
        if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-,()") != std::string_view::npos)
            return "--relax-solvent: '" + on_one_line(value) + "' is not a solvent name or none";
        options.relax_solvent = value == "none" ? std::string() : std::string(value);
    } else if (name == "--relax-timeout") {
        double seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc{} || end != value.data() + value.size() || !(seconds > 0) || seconds > 1e9)
            return "--relax-timeout: '" + on_one_line(value) + "' is not a positive number of seconds";
        options.relax_timeout = seconds;
    } else if (name == "--start-from") {
        if (value.empty()) return "--start-from: the folder name is empty";
        options.start_from = std::string(value);
    } else if (name == "--method1") {
        options.method1 = std::string(value);
    } else {
        options.method2 = std::string(value);
    }
    return std::nullopt;
}

// The options of scan, walked by the command line's rules.
CommandLine scan_command_line(ScanOptions& options, ProgramValues& later) {
    CommandLine line{
        .head = command_head,
        .usage = "adductprep scan [options] FILE..., or adductprep scan --help",
        .help = scan_usage,
        .options = {{"--anions", "", false, setting(options.choices.anions)},
                    {"--replace", "", false, setting(options.choices.replacements)},
                    {"--all-equivalent", "", false, setting(options.choices.all_equivalent)},
                    {"--no-references", "", false, setting(options.references, false)},
                    {"--no-bare-sites", "", false, setting(options.choices.bare_sites, false)},
                    {"--bare-sites", "", false, setting(options.choices.bare_sites)},
                    {"--dry-run", "", false, setting(options.dry_run)},
                    {"--freq", "", false, setting(options.frequencies)},
                    {"--relax", "", false, setting(options.relax)},
                    {"--force", "", false, setting(options.force)}},
        .operand = [&options](std::string_view file) -> std::optional<std::string> {
            if (file.empty()) return "an empty file name";
            options.files.emplace_back(file);
            return std::nullopt;
        },
        .unknown_option = "unknown option '%'",
    };
    for (const std::string_view name : {"-o", "--groups", "--sites", "--acid-sites", "--nproc", "--solvent",
                                        "--solvent-model", "--method1", "--method2", "--format", "--conformers", "--jobs",
                                        "--relax-solvent", "--relax-timeout", "--mem", "--program", "--start-from"}) {
        line.options.push_back({name, "", true, [&options, &later, name](std::string_view value) {
                                    return set_value(options, later, name, value);
                                }});
    }
    return line;
}

// The program, and the values that are its own; the problem, in the words of
// a usage message, when one does not do.
std::optional<std::string> set_program_values(ScanOptions& options, const ProgramValues& later) {
    options.program = program_named(later.program);
    if (options.program == nullptr)
        return "--program: '" + on_one_line(later.program) + "' is not " + program_names();
    const auto& models = options.program->capabilities.solvent_models;
    if (later.solvent) {
        const auto model = std::find(models.begin(), models.end(), *later.solvent);
        if (model == models.end()) {
            std::string names;
            for (std::size_t i = 0; i < models.size(); ++i)
                names += (i == 0 ? "" : i + 1 == models.size() ? " or " : ", ") + std::string(models[i]);
            return std::string(later.solvent_or_name ? "--solvent" : "--solvent-model") + ": '" +
                   on_one_line(*later.solvent) + "' is not " + names +
                   (later.program.empty() ? "" : " (the models of " + later.program + ")") +
                   (later.solvent_or_name ? " nor a known solvent: " + known_solvent_names() : "");
        }
        options.solvent_model = static_cast<std::int32_t>(model - models.begin()) + 1;
    }
    if (later.memory) {
        if (!options.program->is_memory_size(*later.memory))
            return "--mem: '" + on_one_line(*later.memory) + "' is not a memory size such as " +
                   std::string(options.program->capabilities.memory_example);
        options.memory = *later.memory;
    }
    return std::nullopt;
}

}  // namespace

int run_scan(int argc, char** argv) {
    ScanOptions options;
    ProgramValues later;
    const CommandLine line = scan_command_line(options, later);
    if (const auto status = answer_command_line(line, argc, argv, 2)) return *status;
    if (const auto problem = set_program_values(options, later)) return usage_error(line, *problem);
    if (options.files.empty()) return usage_error(line, "no molecule file given");
    // A start is a finished optimisation already: relaxing it again with xtb
    // would make the start folder's work pointless, or hide that it is unused.
    if (options.relax && !options.start_from.empty())
        return usage_error(line, "--start-from takes each geometry from the folder's finished outputs, --relax "
                                 "relaxes built ones: give one of them");
    if (options.program->settings_problem)
        if (const auto problem = options.program->settings_problem(route_settings(options)))
            return usage_error(line, *problem);
    return scan_files(options, terminal_events(command_head));
}

}  // namespace adductprep
