#pragma once
// The molecule, the control deck and the results of the geometry phases:
// filled once per run and passed explicitly to every phase.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/vec3.hpp"
#include "chem/elements.hpp"

namespace adductprep {

// Element symbol as read: two characters, blank-padded, letter case kept.
using Symbol = std::array<char, 2>;

inline std::string_view text(const Symbol& symbol) { return {symbol.data(), symbol.size()}; }

struct Molecule {
    std::int32_t atom_count = 0;
    std::vector<Symbol> ELEMENTS;    // atom i is entry i - 1
    std::vector<Vec3> CART;          // placement may move hydrogens of the site
    std::vector<Element> element;    // ELEMENTS looked up once in the element tables
};

struct RunDeck {
    std::int32_t run_mode = 0;       // 0 add, 1 remove a hydrogen, 2 remove and add
    std::int32_t site_atom = 0;
    std::int32_t removal_atom = 0;   // may be reset to 0 when it has no hydrogen
    std::string ELEMENTTOADD = std::string(3, ' ');
    std::string FILENAME = std::string(25, ' ');
    std::string CHKFILE = std::string(25, ' ');
    std::int32_t nproc_shared = 0;
    std::int32_t solvent_model = 0;  // 1 PCM, 2 SMD
};

// The group named by ELEMENTTOADD (case-sensitive).
enum class Group { H, Li, BH3, BF3, unknown };

Group group_of(std::string_view element_to_add);

inline bool is_boron_group(Group g) { return g == Group::BH3 || g == Group::BF3; }

// The geometry phases' results, read by the job file writer.
struct RunState {
    Vec3 VECTOR3;          // site atom to added atom
    Vec3 POSITIONB;        // boron of a BH3 or BF3 group
    Vec3 FINALH1;          // boron to its substituents
    Vec3 FINALH2;
    Vec3 FINALH3;
    std::int32_t removed_hydrogen = 0;  // atom left out of the job file, 0 for none
};

inline Vec3 position(const Molecule& molecule, std::int32_t atom) {
    return molecule.CART[static_cast<std::size_t>(atom - 1)];
}

inline Symbol symbol(const Molecule& molecule, std::int32_t atom) {
    return molecule.ELEMENTS[static_cast<std::size_t>(atom - 1)];
}

inline Element element(const Molecule& molecule, std::int32_t atom) {
    return molecule.element[static_cast<std::size_t>(atom - 1)];
}

}  // namespace adductprep
