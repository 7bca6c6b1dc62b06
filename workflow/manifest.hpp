#pragma once
// manifest.csv: one row per job a scan asked for (written or refused), read
// back by `collect` and `submit`. RFC 4180 quoting: a field holding a comma,
// a quotation mark or a line end is quoted, with quotation marks doubled.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/error.hpp"

namespace adductprep {

inline constexpr std::string_view manifest_header =
    "file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
    "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message,job_sha256,"
    "method1,method2,solvent,nproc,mem,relax_status,relax_energy_hartree,relax_bond_length";

// Older headers, each a prefix of the next: before relaxations were recorded
// (read with the three relax columns empty) ...
inline constexpr std::string_view manifest_header_without_relax =
    "file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
    "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message,job_sha256,"
    "method1,method2,solvent,nproc,mem";

// ... and before the route settings were recorded (settings unknown).
inline constexpr std::string_view manifest_header_without_settings =
    "file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
    "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message,job_sha256";

// The header of manifests written before the job_sha256 column: still read
// (their rows have no digest), and rewritten with the columns by a later scan.
inline constexpr std::string_view manifest_header_without_digest =
    "file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
    "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message";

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
};

// The header line and one line per row, each ended by "\n".
std::string manifest_text(const std::vector<ManifestRow>& rows);

// One row's line of that text, "\n" included, appended to `out`.
void append_manifest_line(std::string& out, ManifestRow row);

// Rows of a manifest; the header must be exactly `manifest_header` (or one
// of the older `manifest_header_without_relax`, `manifest_header_without_settings`,
// `manifest_header_without_digest`, whose missing columns are read empty).
// Line ends "\n" or "\r\n"; quoted fields may hold line ends. A row's file
// must be a plain name in the manifest's folder (see `plain_file_name`): a
// manifest is input too, and nothing it names may lead outside the folder.
std::variant<std::vector<ManifestRow>, Error> parse_manifest(std::string_view text);

// Why `file` is not a plain file name (empty, a slash, "." or "..", a
// control byte), or nothing when it is one.
std::optional<std::string> file_name_problem(std::string_view file);

}  // namespace adductprep
