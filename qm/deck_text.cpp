#include "qm/deck_text.hpp"

#include <charconv>

#include "chem/covalent_bonds.hpp"
#include "formats/text.hpp"
#include "qm/output.hpp"

namespace adductprep {

std::vector<DeckAtom> deck_atoms(const Outcome& geometry) {
    std::vector<DeckAtom> atoms;
    const Molecule& molecule = geometry.molecule;
    for (std::int32_t atom = 1; atom <= atom_count(molecule); ++atom) {
        if (atom == geometry.removed_hydrogen) continue;
        const Symbol written = symbol(molecule, atom);
        DeckAtom deck{std::string(trimmed(text(written))), 0, position(molecule, atom)};
        deck.atomic_number = atomic_number_of_symbol(deck.symbol);
        atoms.push_back(std::move(deck));
    }
    for (const AddedAtom& added : geometry.added)
        atoms.push_back({std::string(added.symbol), atomic_number_of_symbol(added.symbol), added.position});
    return atoms;
}

std::string shortest_number(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void append_atom_line(std::string& out, const DeckAtom& atom) {
    out += "  ";
    out += atom.symbol;
    char buffer[64];
    for (const double value : {atom.position.x, atom.position.y, atom.position.z}) {
        out += "  ";
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    out += '\n';
}

std::string atom_line(const DeckAtom& atom) {
    std::string line;
    append_atom_line(line, atom);
    line.pop_back();
    return line;
}

long long memory_mib(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || value <= 0 || end == text.data()) return 0;
    std::string unit(end, text.data() + text.size());
    for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (unit == "MB") return value;
    if (unit == "GB" && value < (1LL << 40)) return value * 1024;
    return 0;
}

std::vector<std::pair<int, int>> deck_bonds(const std::vector<DeckAtom>& atoms) {
    std::vector<int> numbers;
    std::vector<Vec3> positions;
    for (const DeckAtom& atom : atoms) {
        numbers.push_back(atom.atomic_number);
        positions.push_back(atom.position);
    }
    return covalent_bonds(numbers, positions);
}

}  // namespace adductprep
