#pragma once
// From the energies of each species of a scan to the energy of each
// reaction: adduct affinities, deprotonation and replacement energies.
// Pure functions: the front end reads the files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/thermochemistry.hpp"
#include "workflow/manifest.hpp"
#include "qm/job.hpp"
#include "qm/output.hpp"
#include "qm/program.hpp"

namespace adductprep {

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
inline constexpr std::string_view status_mismatch = "mismatch";

// What one job file's output gave: the gas-phase energy (job 2, the
// re-optimisation) and the THF energy (job 3), in hartree.
//
// Enthalpy and free energy, when the output holds thermochemistry: the
// electronic energy of the column's job plus the thermal correction of the
// job that ran frequencies. The gas column (job 2) takes the corrections of
// job 2 if it ran frequencies, else of job 1 (both use method1, in the gas
// phase); the THF column (job 3) takes job 3's own corrections if it ran
// frequencies, else the gas column's.
struct SpeciesEnergy {
    std::string status;   // ok, missing output, not finished, failed, unreadable or mismatch
    std::string message;  // why there is no energy, naming the file and line where there is one
    double gas = 0;
    double thf = 0;
    std::string method_gas;  // method of job 2's route, lower case
    std::string method_thf;  // of job 3's
    std::optional<double> enthalpy_gas, gibbs_gas, enthalpy_thf, gibbs_thf;  // hartree
    int thermal_job_gas = 0;  // the job whose corrections the gas column took, 0 none
    int thermal_job_thf = 0;
    std::optional<double> temperature;  // K, of the gas column's corrections
    std::optional<double> pressure;     // atm
    std::string output;                 // the output file read, as named in messages; empty without one
    std::size_t atoms = 0;              // atoms of the output's molecule
    std::vector<int> atomic_numbers;    // its elements, in order (empty when not known)
};

// A species without energies, and why.
SpeciesEnergy without_energy(std::string_view status, std::string message);

// The energies of an output read from `file` (named in messages), each taken
// from the job the program's plan names for it.
SpeciesEnergy species_energy(const OutputLog& log, std::string_view file, const Program& program);

// Why an output does not belong to its job, or nothing when it does: the
// atoms and their elements in order, the charge and multiplicity (against
// the job file and the manifest row) and the method of each job.
std::optional<std::string> output_mismatch(const OutputLog& log, const JobFileFacts& job, const ManifestRow& row,
                                           std::string_view output_name);

// A free proton at `kelvin` and `atm`: no electrons, so no electronic
// energy; translation only, H = 5/2 RT and S from the Sackur-Tetrode
// equation. Hartree per particle.
double proton_enthalpy(double kelvin);
// xtb's thermochemistry is for its defaults, which scan keeps.
inline constexpr double xtb_kelvin = 298.15;
inline constexpr double xtb_atm = 1.0;
double proton_gibbs(double kelvin, double atm);

struct Reaction {
    std::string molecule, title, kind, site, site_element, group;
    std::string file, base_file, acid_file;  // job files of the species (rows of species.csv)
    std::string method_gas, method_thf;      // the method every species of the column used
    std::optional<double> energy_gas, energy_thf;      // the reaction's electronic energy, hartree (sign as documented)
    std::optional<double> enthalpy_gas, enthalpy_thf;  // the same from enthalpies
    std::optional<double> gibbs_gas, gibbs_thf;        // from Gibbs free energies
    bool best = false;  // the most favourable of its molecule, group and kind
    std::string status;
    std::string message;
    // The same reaction from the xtb relaxations of `scan --relax` (the
    // manifest's relax_energy_hartree, relax_enthalpy_hartree and
    // relax_gibbs_hartree), whatever the program's outputs say.
    std::optional<double> energy_xtb, enthalpy_xtb, gibbs_xtb;
    std::string relax_status;  // of the row's own relaxation
    std::string coordination;  // the base's atoms bound to the acid after relaxation
    std::string same_as;       // the row whose minimum this one relaxed into; ranked there
    // What ordered the row's molecule x group x kind and chose its best:
    // "electronic gas", "xtb enthalpy" or "xtb energy" (the first the
    // set's rows have); empty when none of them has a number.
    std::string best_by;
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
// relax_status is converged or moved, and is empty when one of them has none;
// `enthalpy_xtb` and `gibbs_xtb` likewise from xtb's enthalpies and free
// energies, with H+ at its translational enthalpy and free energy (298.15 K,
// 1 atm, as xtb's thermochemistry).
// Species of one reaction must share the method of each column, and their
// atoms must balance (adduct = base + acid, anion + H = base, replacement + H
// = base + acid, element by element, where the outputs give the elements): a
// reaction that mixes methods or does not balance has status mismatch and no
// numbers.
std::vector<Reaction> reactions(const std::vector<ManifestRow>& rows,
                                const std::vector<SpeciesEnergy>& energies);

// Marks the best row of each molecule x group x kind and sorts the rows for
// reading: by molecule, kind (adduct, anion, replacement), group (H, Li, BH3,
// BF3, others), then most favourable first; rows without an energy last, by
// site. Most favourable: the largest affinity for an adduct, the smallest
// energy for an anion or a replacement; compared as printed (0.01 kJ/mol),
// ties to the lower site number. The best number each set has decides:
// the program's gas-phase electronic energies, else xtb's enthalpies, else
// xtb's energies (best_by says which). A row that relaxed into another
// row's minimum (same_as) is ranked there: never best, listed after the
// rows that have a number.
void rank_reactions(std::vector<Reaction>& reactions);

}  // namespace adductprep
