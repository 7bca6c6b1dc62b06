#pragma once
// Relaxing built geometries with GFN2-xTB before they become jobs: each one
// nudged off the spots an optimiser can not leave, optimised by xtb in a
// scratch folder of its own (several at once), judged (did the acid stay on
// its site, did the bonds stay as built) and put back in the job's atom
// order. Finished relaxations are kept in a cache folder, keyed by the
// geometry xtb starts from and the settings, so a run over the same folder
// does not redo them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "chem/build.hpp"
#include "chem/outcome.hpp"
#include "qm/xtb/xtb_job.hpp"

namespace adductprep {

struct RelaxSettings {
    std::string program;        // the xtb program, a path (see find_program)
    XtbSettings xtb;
    double time_limit = 600;    // seconds per relaxation; 0 for none
    int jobs = 1;               // relaxations at once, one thread each
    std::string cache_folder;   // finished relaxations; empty for none
    std::string scratch_parent; // where the scratch folders go ($TMPDIR or /tmp)
    PositionCheck position_fits = nullptr;  // what the job file can hold; none: not checked
};

enum class RelaxStatus { converged, moved, not_converged, failed, saddle };

// "converged", "moved", "not converged", "failed", "saddle"
std::string_view name_of(RelaxStatus status);

// A relaxed geometry whose Hessian has a frequency below this (cm-1) is a
// saddle point, not a minimum; above it, numerical noise of a flat mode
// (a methyl rotor) is no reason to go on.
inline constexpr double saddle_frequency = -30.0;
// Times a saddle is pushed along its imaginary mode, both ways, and
// re-optimised before it is reported as one.
inline constexpr int saddle_rounds = 3;

// The acid's bonding atom may move this far beyond the built bond before
// the row counts as moved.
inline constexpr double moved_stretch = 1.3;

struct Relaxation {
    RelaxStatus status = RelaxStatus::failed;
    std::optional<double> energy;       // xtb total energy, hartree
    std::optional<double> bond_length;  // site to the acid's bonding atom after relaxation, Angstrom
    std::string message;                // why it failed or moved; empty otherwise
    Outcome geometry;                   // the relaxed geometry; the built one when it failed
    bool reused = false;                // taken from the cache (every xtb run of it)
    double xtb_seconds = 0;             // wall time of the xtb runs (0 when reused)
    // From the Hessian of the relaxed geometry: its lowest frequency (cm-1,
    // negative when imaginary), xtb's enthalpy and free energy (hartree,
    // 298.15 K, 1 atm).
    std::optional<double> lowest_frequency;
    std::optional<double> enthalpy;
    std::optional<double> free_energy;
    // The base's heavy atoms bound to the acid's bonding atom (two or more
    // for a chelate), input numbers ascending.
    std::vector<std::int32_t> coordination;
    std::size_t starts = 0;             // starting geometries relaxed; the lowest was kept
    // Of a request built on several conformers: how many were relaxed, and
    // which one (0: `built`, k: the k-th of `conformers`, RelaxItem) won.
    std::size_t conformers = 1;
    std::size_t conformer = 0;
};

// One request to relax: its geometry as built and, for a molecule with
// several conformers, the same request built on each of the others (the
// same atoms in the same order), each relaxed from every start and the best
// of all kept; a Li+ adduct also started between its site and each of its
// `chelate_partners` (other donor sites of the molecule, input numbers;
// chem/relaxation_start.hpp says where) on every conformer where the two
// are near enough.
struct RelaxItem {
    Outcome built;
    std::vector<Outcome> conformers;
    std::vector<std::int32_t> chelate_partners;
};

// The progress of a batch: relaxations done of all, as they finish.
using RelaxProgress = std::function<void(std::size_t done, std::size_t total)>;

// Relaxes every geometry (none of them refused), `settings.jobs` at a time;
// results in the order given. `progress` is called from the worker threads,
// one call at a time.
std::vector<Relaxation> relax_all(const std::vector<Outcome>& built, const RelaxSettings& settings,
                                  const RelaxProgress& progress = {});

// The same for requests with conformers and chelate partners. Each
// conformer of each request is one task of the pool; the best of a request
// is chosen in the order of its conformers (the first on a tie), so the
// results do not depend on `settings.jobs` or on which finished first.
// `progress` counts the tasks.
std::vector<Relaxation> relax_all(const std::vector<RelaxItem>& items, const RelaxSettings& settings,
                                  const RelaxProgress& progress = {});

// The judgement of one relaxed geometry against the one it started from
// (same atoms, same order). The acid's coordination is the base's heavy
// atoms within `moved_stretch` times the built bond of its bonding atom
// (Li+: within its contact limit, chem/coordination.hpp). Moved when the
// site is not among them, when H or B ends nearer another heavy atom than
// its site (Li+ bound to its site and others is a chelate), or when the
// molecule's own bonds (by the bond limits) are not those it started with.
// The message says which.
struct Judgement {
    bool moved = false;
    std::string message;
    std::optional<double> bond_length;
    std::vector<std::int32_t> coordination;
};
Judgement judge_relaxed(const Outcome& start, const Outcome& relaxed);

// A geometry with new positions for the job's atoms (job_atoms, in
// qm/xtb/xtb_job.hpp: molecule atoms less the removed hydrogen, then the
// added ones).
Outcome with_positions(Outcome geometry, const std::vector<Vec3>& positions);

}  // namespace adductprep
