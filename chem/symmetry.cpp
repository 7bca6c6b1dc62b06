#include "chem/symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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
    // Atoms go into cubic cells as wide as the longest bond limit, so that a
    // bonded pair lies in the same or in adjacent cells: each atom is compared
    // with the atoms of 27 cells, not with all, and the graph takes time in
    // proportion to the atoms for a molecule of ordinary density.
    const std::size_t n = molecule.positions.size();
    const double edge = longest_bond_limit();
    // A cell number is clamped far beyond any real molecule; clamping keeps
    // neighbouring cells neighbours, and a NaN coordinate (never bonded) goes
    // anywhere.
    const auto cell_of = [edge](double coordinate) -> std::int64_t {
        constexpr double bound = 1e15;
        const double cell = std::floor(coordinate / edge);
        if (std::isnan(cell)) return 0;
        return static_cast<std::int64_t>(std::clamp(cell, -bound, bound));
    };
    using Cell = std::array<std::int64_t, 3>;
    std::vector<std::pair<Cell, std::int32_t>> cells(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 at = molecule.positions[i];
        cells[i] = {Cell{cell_of(at.x), cell_of(at.y), cell_of(at.z)}, static_cast<std::int32_t>(i)};
    }
    std::vector<std::pair<Cell, std::int32_t>> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<std::int32_t>> bonded(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Cell& own = cells[i].first;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const Cell next{own[0] + dx, own[1] + dy, own[2] + dz};
                    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<Cell, std::int32_t>{next, -1});
                    for (; it != sorted.end() && it->first == next; ++it) {
                        const auto j = static_cast<std::size_t>(it->second);
                        if (j <= i) continue;  // each pair once, as (lower, higher)
                        const std::optional<double> limit = bond_limit(molecule.elements[i], molecule.elements[j]);
                        if (!limit) continue;
                        if (distance(molecule.positions[i], molecule.positions[j]) <= *limit) {
                            bonded[i].push_back(static_cast<std::int32_t>(j + 1));
                            bonded[j].push_back(static_cast<std::int32_t>(i + 1));
                        }
                    }
                }
            }
        }
    }
    for (auto& list : bonded) std::sort(list.begin(), list.end());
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
