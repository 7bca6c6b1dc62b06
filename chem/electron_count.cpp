#include "chem/electron_count.hpp"

#include "chem/periodic_table.hpp"

namespace adductprep {

std::optional<std::int64_t> electron_count(const Outcome& geometry) {
    std::int64_t electrons = 0;
    const Molecule& molecule = geometry.molecule;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        if (atom == geometry.removed_hydrogen) continue;
        const int number = atomic_number(text(symbol(molecule, atom)));
        if (number == 0) return std::nullopt;
        electrons += number;
    }
    for (const AddedAtom& added : geometry.added) electrons += atomic_number(added.symbol);
    return electrons - geometry.charge;
}

std::int32_t multiplicity_of(const Outcome& geometry) {
    const auto electrons = electron_count(geometry);
    return electrons && *electrons % 2 != 0 ? 2 : 1;
}

}  // namespace adductprep
