#include "chem/symmetry.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <nausparse.h>

#include "chem/bond_limits.hpp"

namespace adductprep {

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
    const int n = static_cast<int>(graph.size());
    if (n == 0) return {};

    // The graph in nauty's sparse form: vertex i (0-based) lists its
    // neighbours from e[v[i]] on, d[i] of them.
    std::vector<std::size_t> starts(graph.size());
    std::vector<int> degrees(graph.size());
    std::vector<int> edges;
    for (std::size_t i = 0; i < graph.size(); ++i) {
        starts[i] = edges.size();
        degrees[i] = static_cast<int>(graph[i].size());
        for (const std::int32_t j : graph[i]) edges.push_back(j - 1);
    }
    sparsegraph sg;
    SG_INIT(sg);
    sg.nv = n;
    sg.nde = edges.size();
    sg.v = starts.data();
    sg.vlen = starts.size();
    sg.d = degrees.data();
    sg.dlen = degrees.size();
    sg.e = edges.data();
    sg.elen = edges.size();

    // The colouring: one cell per symbol as read ("Cl" and "C " differ,
    // whatever the tables know), cells in the order of their first atom.
    // lab lists the atoms cell by cell; ptn is 0 at the last atom of a cell.
    std::map<Symbol, std::vector<int>> cells;
    std::vector<Symbol> cell_order;
    for (int i = 0; i < n; ++i) {
        const Symbol s = molecule.symbols[static_cast<std::size_t>(i)];
        auto [at, added] = cells.try_emplace(s);
        if (added) cell_order.push_back(s);
        at->second.push_back(i);
    }
    std::vector<int> lab;
    std::vector<int> ptn;
    lab.reserve(graph.size());
    ptn.reserve(graph.size());
    for (const Symbol& s : cell_order) {
        for (const int atom : cells[s]) {
            lab.push_back(atom);
            ptn.push_back(1);
        }
        ptn.back() = 0;
    }

    std::vector<int> orbits(graph.size());
    DEFAULTOPTIONS_SPARSEGRAPH(options);
    options.defaultptn = FALSE;  // the colouring above
    options.getcanon = FALSE;    // the orbits are all that is needed
    statsblk stats;
    sparsenauty(&sg, lab.data(), ptn.data(), orbits.data(), &options, &stats, nullptr);

    // nauty names each orbit by its smallest vertex, so numbering the
    // representatives in atom order numbers the classes by their first atom.
    std::vector<std::int32_t> classes(graph.size(), -1);
    std::int32_t next = 0;
    for (std::size_t i = 0; i < graph.size(); ++i) {
        const auto representative = static_cast<std::size_t>(orbits[i]);
        if (classes[representative] < 0) classes[representative] = next++;
        classes[i] = classes[representative];
    }
    return classes;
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
