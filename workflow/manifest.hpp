#pragma once
// manifest.csv: one row per job a scan asked for (written or refused), read
// back by `collect` and `submit`. RFC 4180 quoting: a field holding a comma,
// a quotation mark or a line end is quoted, with quotation marks doubled.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/error.hpp"

namespace adductprep {

// The columns in header order, as text; empty where a column does not apply.
struct ManifestRow {
    std::string file;                 // job file, relative to the manifest's folder; empty without a job
    std::string molecule;             // the molecule's stem (with _k for the k-th of a multi-molecule file)
    std::string frame;                // k: 1-based place of the molecule in its file
    std::string title;                // the job file's title line
    std::string kind;                 // adduct, anion, replacement, base or acid
    std::string site;                 // receiving atom (adduct), atom losing the hydrogen (anion, replacement)
    std::string site_element;
    std::string heavy_neighbours;
    std::string hydrogen_neighbours;
    std::string group;                // H, Li, BH3 or BF3; the acid of an acid row
    std::string removed_hydrogen;
    std::string charge;
    std::string multiplicity;
    std::string equivalent_sites;     // the site's symmetry class, space-separated, site first
    std::string closest_contact;      // e.g. "1.843 F12-H5"
    std::string status;               // written or refused
    std::string message;              // the refusal's record, why an acid has no job, why a relaxation failed or moved
    std::string job_sha256;           // SHA-256 of the job file as the scan wrote it; empty without a job
    // The route settings the job file was written with (empty for a row
    // without a job file, and in a manifest from before they were recorded).
    std::string method1;              // the first two jobs' method
    std::string method2;              // the solvation job's method
    std::string solvent;              // pcm or smd
    std::string nproc;                // %nprocshared
    std::string mem;                  // %mem
    std::string relax_status;         // scan --relax: converged, moved, not converged or failed; else empty
    std::string relax_energy_hartree; // xtb's total energy of the relaxed geometry
    std::string relax_bond_length;    // site to the acid's bonding atom after relaxation, Angstrom
    std::string program;              // the program the job file is for (qm/programs.hpp); empty: the first
    // scan --relax, from the Hessian after the optimisation (298.15 K, 1 atm).
    std::string relax_enthalpy_hartree;
    std::string relax_gibbs_hartree;
    std::string coordination;         // the base's atoms bound to the acid after relaxation, "O2 O5"
    std::string same_as;              // the file of an earlier row that relaxed into the same minimum
    // scan --relax of a molecule with several conformers: "k of n", the
    // conformer that gave the lowest relaxed geometry and how many were
    // relaxed; empty for one geometry.
    std::string conformers;
};

// One column of the manifest: its header name, its field, and the first
// version of the manifest that has it. Columns only ever join at the end, so
// each older header is a prefix of the newer ones, and a manifest of any
// version is read with the columns it lacks left empty.
struct ManifestColumn {
    std::string_view name;
    std::string ManifestRow::*field;
    int since;
};

// The versions: 1 the first manifests; 2 the job file's digest; 3 the route
// settings; 4 what scan --relax found; 5 the program; 6 the minima scan
// --relax finds (thermochemistry, coordination, rows that share a minimum);
// 7 the conformer scan --relax kept.
inline constexpr int manifest_version = 7;

inline constexpr std::array<ManifestColumn, 32> manifest_columns{{
    {"file", &ManifestRow::file, 1},
    {"molecule", &ManifestRow::molecule, 1},
    {"frame", &ManifestRow::frame, 1},
    {"title", &ManifestRow::title, 1},
    {"kind", &ManifestRow::kind, 1},
    {"site", &ManifestRow::site, 1},
    {"site_element", &ManifestRow::site_element, 1},
    {"heavy_neighbours", &ManifestRow::heavy_neighbours, 1},
    {"hydrogen_neighbours", &ManifestRow::hydrogen_neighbours, 1},
    {"group", &ManifestRow::group, 1},
    {"removed_hydrogen", &ManifestRow::removed_hydrogen, 1},
    {"charge", &ManifestRow::charge, 1},
    {"multiplicity", &ManifestRow::multiplicity, 1},
    {"equivalent_sites", &ManifestRow::equivalent_sites, 1},
    {"closest_contact", &ManifestRow::closest_contact, 1},
    {"status", &ManifestRow::status, 1},
    {"message", &ManifestRow::message, 1},
    {"job_sha256", &ManifestRow::job_sha256, 2},
    {"method1", &ManifestRow::method1, 3},
    {"method2", &ManifestRow::method2, 3},
    {"solvent", &ManifestRow::solvent, 3},
    {"nproc", &ManifestRow::nproc, 3},
    {"mem", &ManifestRow::mem, 3},
    {"relax_status", &ManifestRow::relax_status, 4},
    {"relax_energy_hartree", &ManifestRow::relax_energy_hartree, 4},
    {"relax_bond_length", &ManifestRow::relax_bond_length, 4},
    {"program", &ManifestRow::program, 5},
    {"relax_enthalpy_hartree", &ManifestRow::relax_enthalpy_hartree, 6},
    {"relax_gibbs_hartree", &ManifestRow::relax_gibbs_hartree, 6},
    {"coordination", &ManifestRow::coordination, 6},
    {"same_as", &ManifestRow::same_as, 6},
    {"conformers", &ManifestRow::conformers, 7},
}};

// The header line (without its line end) of a manifest of `version`.
std::string manifest_header(int version = manifest_version);

// The header line and one line per row, each ended by "\n".
std::string manifest_text(const std::vector<ManifestRow>& rows);

// One row's line of that text, "\n" included, appended to `out`.
void append_manifest_line(std::string& out, ManifestRow row);

// Rows of a manifest; the header must be exactly `manifest_header` of one of
// the versions (an older one's missing columns are read empty).
// Line ends "\n" or "\r\n"; quoted fields may hold line ends. A row's file
// must be a plain name in the manifest's folder (see `plain_file_name`): a
// manifest is input too, and nothing it names may lead outside the folder.
std::variant<std::vector<ManifestRow>, Error> parse_manifest(std::string_view text);

// Why `file` is not a plain file name (empty, a slash, "." or "..", a
// control byte), or nothing when it is one.
std::optional<std::string> file_name_problem(std::string_view file);

}  // namespace adductprep
