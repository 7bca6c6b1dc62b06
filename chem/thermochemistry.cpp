#include "chem/thermochemistry.hpp"

#include <cmath>
#include <cstddef>

namespace adductprep {

// CODATA 2018 exact values (SI): Boltzmann and Planck constants, Avogadro
// number; the atomic mass constant (recommended value); the standard
// atmosphere; hartree in J/mol from the same kJ/mol factor the tables use.
namespace {
constexpr double boltzmann = 1.380649e-23;          // J/K
constexpr double planck = 6.62607015e-34;           // J s
constexpr double avogadro = 6.02214076e23;          // 1/mol
constexpr double atomic_mass_kg = 1.66053906660e-27;  // kg per dalton
constexpr double pascal_per_atm = 101325;
constexpr double pi = 3.14159265358979323846;
double joule_per_mol_per_hartree() { return kj_per_mol_per_hartree * 1000; }
}  // namespace

double translational_enthalpy(double kelvin) {
    return 2.5 * boltzmann * avogadro * kelvin / joule_per_mol_per_hartree();
}

double translational_gibbs(double mass_kg, double kelvin, double atm, int degeneracy) {
    const double kt = boltzmann * kelvin;
    const double thermal_wavelength_term = std::pow(2 * pi * mass_kg * kt / (planck * planck), 1.5);
    double entropy = boltzmann * avogadro * (std::log(thermal_wavelength_term * kt / (atm * pascal_per_atm)) + 2.5);
    if (degeneracy > 1) entropy += boltzmann * avogadro * std::log(static_cast<double>(degeneracy));
    return translational_enthalpy(kelvin) - kelvin * entropy / joule_per_mol_per_hartree();
}

std::optional<AtomThermochemistry> lone_atom_thermochemistry(int atomic_number, int multiplicity, double energy,
                                                             double kelvin, double atm) {
    if (atomic_number < 1 || static_cast<std::size_t>(atomic_number) >= atomic_weights.size()) return std::nullopt;
    const double weight = atomic_weights[static_cast<std::size_t>(atomic_number)];
    if (!(weight > 0)) return std::nullopt;
    AtomThermochemistry result;
    result.enthalpy = energy + translational_enthalpy(kelvin);
    result.free_energy = energy + translational_gibbs(weight * atomic_mass_kg, kelvin, atm, multiplicity);
    return result;
}

}  // namespace adductprep
