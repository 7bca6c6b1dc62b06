#pragma once
// The thermochemistry of a particle that only moves: a free proton, or a
// lone atom such as the Li+ cation, for which a frequency calculation has
// nothing to vibrate or rotate and so gives no enthalpy or free energy.
#include <array>
#include <optional>

#include "chem/periodic_table.hpp"

namespace adductprep {

// Hartree in kJ/mol (CODATA 2018: 2625.49963948 kJ/mol, to the digits the
// tables print).
inline constexpr double kj_per_mol_per_hartree = 2625.4996;

// Standard atomic weights, g/mol, by atomic number, H (1) to Ba (56): the
// abridged values of IUPAC's Standard Atomic Weights (2021); 0 for an
// element without a stable isotope (Tc) and entry 0, no element.
inline constexpr std::array<double, 57> atomic_weights = {
    0.0,     1.008,   4.0026,  6.94,    9.0122,  10.81,   12.011,  14.007,  15.999,  18.998,  20.180,
    22.990,  24.305,  26.982,  28.085,  30.974,  32.06,   35.45,   39.95,   39.098,  40.078,  44.956,
    47.867,  50.942,  51.996,  54.938,  55.845,  58.933,  58.693,  63.546,  65.38,   69.723,  72.630,
    74.922,  78.971,  79.904,  83.798,  85.468,  87.62,   88.906,  91.224,  92.906,  95.95,   0.0,
    101.07,  102.91,  106.42,  107.87,  112.41,  114.82,  118.71,  121.76,  127.60,  126.90,  131.29,
    132.91,  137.33};
static_assert(atomic_weights.size() == 57 && standard_symbol(56) == "Ba", "H to Ba, by atomic number");

// The proton's mass, kg (CODATA 2018 recommended value).
inline constexpr double proton_mass_kg = 1.67262192369e-27;

// H = 5/2 RT of translation (with pV = RT) at `kelvin`, hartree per particle.
double translational_enthalpy(double kelvin);

// G = H - TS of a particle of `mass_kg` at `kelvin` and `atm` with
// translation only, S from the Sackur-Tetrode equation, plus R ln
// `degeneracy` of its electronic ground state; hartree per particle.
double translational_gibbs(double mass_kg, double kelvin, double atm, int degeneracy);

struct AtomThermochemistry {
    double enthalpy = 0;     // hartree
    double free_energy = 0;  // hartree
};

// The enthalpy and free energy of a lone atom of `atomic_number` whose
// electronic energy is `energy`, its spin multiplicity the degeneracy of its
// ground state; nothing for an element without a weight in the table.
std::optional<AtomThermochemistry> lone_atom_thermochemistry(int atomic_number, int multiplicity, double energy,
                                                             double kelvin, double atm);

}  // namespace adductprep
