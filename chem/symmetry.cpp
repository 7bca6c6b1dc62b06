#include "chem/symmetry.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "chem/bond_limits.hpp"

namespace adductprep {

namespace {

using Signature = std::pair<std::int32_t, std::vector<std::int32_t>>;

// Numbers the signatures in the order of the first atom that has each, so
// that equal partitions get equal numbers.
std::vector<std::int32_t> number_in_atom_order(const std::vector<Signature>& signatures) {
    std::map<Signature, std::int32_t> numbers;
    std::vector<std::int32_t> classes;
    classes.reserve(signatures.size());
    for (const Signature& s : signatures) {
        const auto found = numbers.emplace(s, static_cast<std::int32_t>(numbers.size())).first;
        classes.push_back(found->second);
    }
    return classes;
}

std::int32_t class_count(const std::vector<std::int32_t>& classes) {
    return classes.empty() ? 0 : *std::max_element(classes.begin(), classes.end()) + 1;
}

}  // namespace

std::vector<std::vector<std::int32_t>> bond_graph(const Molecule& molecule) {
    const std::size_t n = molecule.positions.size();
    std::vector<std::vector<std::int32_t>> bonded(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::optional<double> limit = bond_limit(molecule.elements[i], molecule.elements[j]);
            if (!limit) continue;
            if (distance(molecule.positions[i], molecule.positions[j]) <= *limit) {
                bonded[i].push_back(static_cast<std::int32_t>(j + 1));
                bonded[j].push_back(static_cast<std::int32_t>(i + 1));
            }
        }
    }
    return bonded;
}

std::vector<std::int32_t> symmetry_classes(const Molecule& molecule) {
    const auto graph = bond_graph(molecule);
    const std::size_t n = graph.size();
    std::vector<Signature> signatures(n);
    // The symbols as read: "Cl" and "C " differ, whatever the tables know.
    std::map<Symbol, std::int32_t> symbol_numbers;
    for (std::size_t i = 0; i < n; ++i) {
        const auto found = symbol_numbers.emplace(molecule.symbols[i], static_cast<std::int32_t>(symbol_numbers.size()));
        signatures[i] = {found.first->second, {}};
    }
    std::vector<std::int32_t> classes = number_in_atom_order(signatures);
    // Each round keeps the old class in the signature, so classes only split;
    // a round that splits none is the last.
    for (;;) {
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<std::int32_t> around;
            around.reserve(graph[i].size());
            for (const std::int32_t j : graph[i]) around.push_back(classes[static_cast<std::size_t>(j - 1)]);
            std::sort(around.begin(), around.end());
            signatures[i] = {classes[i], std::move(around)};
        }
        std::vector<std::int32_t> refined = number_in_atom_order(signatures);
        if (class_count(refined) == class_count(classes)) return refined;
        classes = std::move(refined);
    }
}

std::vector<std::int32_t> class_members(const std::vector<std::int32_t>& classes, std::int32_t atom) {
    std::vector<std::int32_t> members{atom};
    const std::int32_t own = classes[static_cast<std::size_t>(atom - 1)];
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const auto other = static_cast<std::int32_t>(i + 1);
        if (other != atom && classes[i] == own) members.push_back(other);
    }
    return members;
}

}  // namespace adductprep
