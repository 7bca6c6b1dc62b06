#pragma once
// GFN2-xTB (the `xtb` program, version 6.5) as an optimiser: the command
// line for one geometry optimisation, the geometry file it reads, and what
// its output files say. Running it is the caller's business.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

inline constexpr std::string_view xtb_program = "xtb";
inline constexpr std::string_view xtb_input_name = "start.xyz";
inline constexpr std::string_view xtb_output_name = "xtb.out";
inline constexpr std::string_view xtb_error_name = "xtb.err";
// The optimised geometry, written by xtb next to its input.
inline constexpr std::string_view xtb_geometry_name = "xtbopt.xyz";
// After a Hessian with an imaginary frequency: the optimised geometry pushed
// along that mode, written by xtb for a further optimisation.
inline constexpr std::string_view xtb_displaced_geometry_name = "xtbhess.xyz";

struct XtbAtom {
    std::string symbol;  // "C", "Cl", ...
    Vec3 position;       // Angstrom
};

struct XtbSettings {
    std::string solvent = "thf";  // ALPB implicit solvent; empty for the gas phase
    bool hessian = false;         // a Hessian after the optimisation (--ohess in place of --opt)
    bool very_tight = false;      // optimise to xtb's "vtight" thresholds in place of its defaults
};

// The arguments after the program name: the input file, --opt (or --ohess,
// with "vtight" when asked), the charge,
// the number of unpaired electrons and the solvent.
std::vector<std::string> xtb_arguments(const XtbSettings& settings, int charge, int unpaired_electrons);

// The input geometry in XYZ form, coordinates in their shortest exact form;
// `comment` is its second line (xtb does not read it).
std::string xtb_input_text(const std::vector<XtbAtom>& atoms, std::string_view comment = {});

enum class XtbEnd { converged, not_converged, failed };

struct XtbResult {
    XtbEnd end = XtbEnd::failed;
    double energy = 0;              // total energy, hartree
    std::vector<Vec3> positions;    // the last geometry, atoms in input order
    std::string reason;             // why it failed
    // With a Hessian: its lowest frequency (cm-1, negative when imaginary),
    // xtb's enthalpy and free energy (hartree, 298.15 K, 1 atm), and the
    // geometry xtb pushed along an imaginary mode (empty without one).
    std::optional<double> lowest_frequency;
    std::optional<double> enthalpy;
    std::optional<double> free_energy;
    std::vector<Vec3> displaced;
};

// Reads xtb's standard output and its optimised geometry (nothing when the
// file is missing) for a run on `atoms`, and with a Hessian the geometry it
// pushed along an imaginary mode (nothing when it wrote none). Each geometry
// must hold the same elements in the same order; the energy and every
// coordinate must be finite numbers, the energy within largest_xtb_energy.
XtbResult read_xtb_result(std::string_view output, const std::optional<std::string>& geometry,
                          const std::vector<XtbAtom>& atoms,
                          const std::optional<std::string>& displaced = std::nullopt);

// A total energy no molecule xtb can treat comes near (about a million
// hartree; GFN2-xTB gives a few hartree per atom): a number beyond it, or one
// that is not finite, comes from a broken run and is never used.
inline constexpr double largest_xtb_energy = 1e6;

// Why `energy` can not be a total energy of xtb's; nothing when it can.
std::optional<std::string> implausible_energy(double energy);

// The job's atoms as xtb reads them (molecule atoms less the removed
// hydrogen, then the added ones).
std::vector<XtbAtom> job_atoms(const Outcome& geometry);

}  // namespace adductprep
