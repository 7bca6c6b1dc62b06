#include "cli/collect.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "workflow/affinity_svg.hpp"
#include "workflow/affinity_table.hpp"
#include "io/atomic_file.hpp"
#include "io/console.hpp"
#include "formats/shown.hpp"
#include "workflow/manifest.hpp"
#include "workflow/reaction_energies.hpp"
#include "io/whole_file.hpp"
#include "qm/gaussian/output_log.hpp"
#include "io/status.hpp"

namespace adductprep {

namespace {

constexpr std::string_view collect_usage =
    "usage: adductprep collect [DIR]\n"
    "       adductprep collect --help\n"
    "\n"
    "Reads DIR/manifest.csv (DIR defaults to the current folder) and, for every\n"
    "job file the scan wrote, the Gaussian output beside it (<job stem>.log, else\n"
    "<job stem>.out). Takes the final energy of job 2 (gas phase) and of job 3\n"
    "(THF) and writes:\n"
    "  DIR/affinities.csv  one row per adduct, anion and replacement: energies\n"
    "                      in hartree, reaction energies in kJ/mol and kcal/mol,\n"
    "                      and a status (ok, missing output, not finished, failed,\n"
    "                      unreadable, reference missing)\n"
    "  DIR/affinities.svg  for each group, the sites ranked by affinity\n"
    "Affinity = E(base) + E(acid) - E(adduct), electronic energies only.\n"
    "After scan --relax, xtb_kj_mol and xtb_kcal_mol give the same from the\n"
    "GFN2-xTB relaxation energies, with or without Gaussian outputs.\n"
    "\n"
    "Status 0: both files written (rows without energies included);\n"
    "65: manifest missing or malformed; 74: an output can not be written;\n"
    "2: unknown option or a second folder.\n";

void say_error(std::string_view message) { say_error_line("adductprep collect: ", message); }

std::string joined(const std::string& dir, const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string stem_of(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot);
}

// The energies of one written job, from its .log or else its .out.
SpeciesEnergy energy_of_job(const std::string& dir, const ManifestRow& row) {
    const std::string stem = stem_of(row.file);
    for (const char* extension : {".log", ".out"}) {
        const std::string name = stem + extension;
        auto content = read_whole_file(joined(dir, name));
        if (auto* error = std::get_if<int>(&content)) {
            if (*error == ENOENT) continue;
            return SpeciesEnergy{std::string(status_unreadable),
                                 "can not read " + name + ": " + std::strerror(*error), 0, 0};
        }
        return species_energy(read_output_log(std::get<std::string>(content)), name);
    }
    return SpeciesEnergy{std::string(status_missing_output), "neither " + stem + ".log nor " + stem + ".out exists",
                         0, 0};
}

int usage_error(std::string_view argument) {
    return adductprep::usage_error("adductprep collect: ", "unexpected argument '" + on_one_line(argument) + "'",
                                   "adductprep collect [DIR], or adductprep collect --help");
}

int collect(const std::string& dir) {
    const std::string manifest_path = joined(dir, "manifest.csv");
    auto content = read_whole_file(manifest_path);
    if (auto* error = std::get_if<int>(&content)) {
        say_error("can not read '" + manifest_path + "': " + std::strerror(*error));
        return status_bad_manifest;
    }
    auto parsed = parse_manifest(std::get<std::string>(content));
    if (auto* error = std::get_if<ManifestError>(&parsed)) {
        say_error(manifest_path + " line " + std::to_string(error->line) + ": " + error->reason);
        return status_bad_manifest;
    }
    const auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    if (const auto problem = manifest_problem(rows)) {
        say_error(manifest_path + " " + *problem);
        return status_bad_manifest;
    }
    std::vector<SpeciesEnergy> energies;
    for (const ManifestRow& row : rows) {
        if (row.status != "written") {
            energies.emplace_back();
            continue;
        }
        energies.push_back(energy_of_job(dir, row));
        const SpeciesEnergy& e = energies.back();
        if (e.status == status_unreadable || e.status == status_failed) say_error(e.message);
    }
    const std::vector<Reaction> table = reactions(rows, energies);
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"affinities.csv", affinity_table_text(table)},
                                     {"affinities.svg", affinity_svg_text(table)}}) {
        if (const auto error = write_file_atomically(joined(dir, name), text)) {
            say_error(error->message);
            return status_file_error;
        }
    }
    std::map<std::string, int> counts;
    for (const Reaction& r : table) ++counts[r.status];
    std::string summary = "wrote " + joined(dir, "affinities.csv") + " and " + joined(dir, "affinities.svg") + ": " +
                          std::to_string(table.size()) + " row(s)";
    for (const auto& [status, count] : counts) summary += ", " + std::to_string(count) + " " + status;
    summary += '\n';
    // The table is written; a summary that can not be shown must still not pass for success.
    if (!write_text(STDOUT_FILENO, summary)) {
        say_error(std::string("can not write standard output: ") + std::strerror(errno));
        return status_file_error;
    }
    return status_ok;
}

}  // namespace

int run_collect(int argc, char** argv) {
    std::optional<std::string> dir;
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options_done && (argument == "--help" || argument == "-h")) {
            if (argc != 3) return usage_error(argument);
            return write_text(STDOUT_FILENO, collect_usage) ? status_ok : status_file_error;
        }
        if (!options_done && argument == "--") {
            options_done = true;
            continue;
        }
        if ((!options_done && argument.size() > 1 && argument.front() == '-') || dir || argument.empty())
            return usage_error(argument);
        dir = std::string(argument);
    }
    return collect(dir.value_or("."));
}

}  // namespace adductprep
