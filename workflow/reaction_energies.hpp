#pragma once
// From the energies of each species of a scan to the energy of each
// reaction: adduct affinities, deprotonation and replacement energies.
// Pure functions: the front end reads the files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workflow/manifest.hpp"
#include "qm/gaussian/output_log.hpp"

namespace adductprep {

inline constexpr double kj_per_mol_per_hartree = 2625.4996;
inline constexpr double kj_per_kcal = 4.184;

inline double kj_per_mol(double hartree) { return hartree * kj_per_mol_per_hartree; }
inline double kcal_per_mol(double hartree) { return kj_per_mol(hartree) / kj_per_kcal; }

// Statuses of a species' output and of a reaction row.
inline constexpr std::string_view status_ok_text = "ok";
inline constexpr std::string_view status_missing_output = "missing output";
inline constexpr std::string_view status_not_finished = "not finished";
inline constexpr std::string_view status_failed = "failed";
inline constexpr std::string_view status_unreadable = "unreadable";
inline constexpr std::string_view status_reference_missing = "reference missing";

// What one job file's output gave: the gas-phase energy (job 2, the
// re-optimisation) and the THF energy (job 3), in hartree.
struct SpeciesEnergy {
    std::string status;   // ok, missing output, not finished, failed or unreadable
    std::string message;  // why there is no energy, naming the file and line where there is one
    double gas = 0;
    double thf = 0;
};

// The energies of a three-job output read from `file` (named in messages).
SpeciesEnergy species_energy(const OutputLog& log, std::string_view file);

struct Reaction {
    std::string molecule, title, kind, site, site_element, group;
    std::optional<double> gas, thf;            // the species' own energies, hartree
    std::optional<double> base_gas, base_thf;  // the base (neutral molecule)
    std::optional<double> acid_gas, acid_thf;  // the acid; 0 for H+
    std::optional<double> energy_gas, energy_thf;  // the reaction's energy, hartree (sign as documented)
    std::string status;
    std::string message;
    // The same reaction from the xtb relaxations of `scan --relax` (the
    // manifest's relax_energy_hartree), whatever the Gaussian outputs say.
    std::optional<double> energy_xtb;
};

// A manifest `collect` can not work from: the first problem, naming the row.
std::optional<std::string> manifest_problem(const std::vector<ManifestRow>& rows);

// One reaction per written adduct, anion and replacement row, in manifest
// order. `energies[i]` belongs to `rows[i]` (ignored for refused rows).
//   adduct:      E(base) + E(acid) - E(adduct)           (affinity, positive binds)
//   anion:       E(anion) + E(H+) - E(base)              (deprotonation energy)
//   replacement: E(replacement) + E(H+) - E(base) - E(acid)
// with E(H+) = 0. A row whose own output has no energy keeps that status; one
// whose base or acid has none gets "reference missing". `energy_xtb` follows
// the same formula from the relaxation energies of the species whose
// relax_status is converged or moved, and is empty when one of them has none.
std::vector<Reaction> reactions(const std::vector<ManifestRow>& rows,
                                const std::vector<SpeciesEnergy>& energies);

}  // namespace adductprep
