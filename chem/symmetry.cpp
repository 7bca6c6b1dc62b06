#include "chem/symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <nausparse.h>

#include "chem/bond_limits.hpp"

namespace adductprep {

BondGraph bond_graph(const Molecule& molecule) {
    // Atoms go into cubic cells as wide as the longest bond limit, so that a
    // bonded pair lies in the same or in adjacent cells: each atom is compared
    // with the atoms of 27 cells, not with all, and the graph takes time in
    // proportion to the atoms for a molecule of ordinary density.
    const std::size_t n = molecule.positions.size();
    // A little wider than the limit, so that rounding in the division can
    // never put a bonded pair two cells apart.
    const double edge = longest_bond_limit() * 1.0625;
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

namespace {

// Orbits of the coloured graph `graph` (vertices 0 ... n-1, neighbours
// 0-based) by nauty's search: for each vertex the smallest vertex of its
// orbit. `colour` gives each vertex its cell; the order of the cells does not
// change the orbits.
// With `canonical`, also the graph in nauty's canonical labelling: the
// vertex count, the colours in canonical order and each canonical vertex's
// neighbours, so that two graphs are isomorphic (colours kept) exactly when
// these are equal; and `place`, each vertex's canonical number.
std::vector<int> nauty_orbits(const std::vector<std::vector<int>>& graph, const std::vector<std::int32_t>& colour,
                              std::vector<std::int32_t>* canonical = nullptr, std::vector<int>* place = nullptr) {
    const int n = static_cast<int>(graph.size());
    std::vector<int> orbits(graph.size());
    if (n == 0) return orbits;
    // The graph in nauty's sparse form: vertex i lists its neighbours from
    // e[v[i]] on, d[i] of them.
    std::vector<std::size_t> starts(graph.size());
    std::vector<int> degrees(graph.size());
    std::vector<int> edges;
    for (std::size_t i = 0; i < graph.size(); ++i) {
        starts[i] = edges.size();
        degrees[i] = static_cast<int>(graph[i].size());
        edges.insert(edges.end(), graph[i].begin(), graph[i].end());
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

    // lab lists the vertices cell by cell; ptn is 0 at the last vertex of a cell.
    std::vector<int> lab(graph.size());
    for (int i = 0; i < n; ++i) lab[static_cast<std::size_t>(i)] = i;
    std::stable_sort(lab.begin(), lab.end(), [&](int a, int b) {
        return colour[static_cast<std::size_t>(a)] < colour[static_cast<std::size_t>(b)];
    });
    std::vector<int> ptn(graph.size(), 1);
    for (std::size_t k = 0; k < lab.size(); ++k) {
        const bool last = k + 1 == lab.size() ||
                          colour[static_cast<std::size_t>(lab[k])] != colour[static_cast<std::size_t>(lab[k + 1])];
        if (last) ptn[k] = 0;
    }
    DEFAULTOPTIONS_SPARSEGRAPH(options);
    options.defaultptn = FALSE;  // the colouring above
    options.getcanon = canonical != nullptr ? TRUE : FALSE;
    statsblk stats;
    if (canonical == nullptr) {
        sparsenauty(&sg, lab.data(), ptn.data(), orbits.data(), &options, &stats, nullptr);
        return orbits;
    }
    SG_DECL(canon);
    sparsenauty(&sg, lab.data(), ptn.data(), orbits.data(), &options, &stats, &canon);
    sortlists_sg(&canon);
    // lab[i] is now the vertex with canonical number i.
    canonical->assign({n});
    place->assign(graph.size(), 0);
    for (int i = 0; i < n; ++i) {
        canonical->push_back(colour[static_cast<std::size_t>(lab[static_cast<std::size_t>(i)])]);
        (*place)[static_cast<std::size_t>(lab[static_cast<std::size_t>(i)])] = i;
    }
    for (int i = 0; i < n; ++i) {
        canonical->push_back(canon.d[i]);
        for (int k = 0; k < canon.d[i]; ++k) canonical->push_back(canon.e[canon.v[i] + static_cast<std::size_t>(k)]);
    }
    SG_FREE(canon);
    return orbits;
}

// Numbers for keys met in any order: equal keys, equal numbers.
template <typename Key>
struct Numbering {
    std::map<Key, std::int32_t> numbers;
    std::int32_t operator()(const Key& key) {
        return numbers.try_emplace(key, static_cast<std::int32_t>(numbers.size())).first->second;
    }
};

}  // namespace

std::vector<std::int32_t> symmetry_classes(const Molecule& molecule) {
    return symmetry_classes(molecule, bond_graph(molecule));
}

// nauty's search costs about the atoms once for every independent symmetry
// it finds, and a molecule's hydrogens give many (the two hydrogens of each
// CH2 of a chain: one each), so a long chain would take time growing with
// the square of its atoms. The tree-like parts are therefore taken off
// first, exactly: an atom with one bond left whose partner has more is peeled
// off, round after round, and each atom is coloured by its symbol and the
// colours of the branches it lost (the usual canonical naming of rooted
// trees). Any symmetry of the molecule maps the peeled branches onto peeled
// branches of the same colour, and branches of one colour on one atom can
// always be exchanged; so the atoms left (the rings and what joins them) are
// searched by nauty with those colours, and a peeled atom's class is its
// parent's class together with its own colour. Atoms left alone, or in
// pairs, by the peeling form whole parts of the molecule that are alike
// exactly when their colours are, and are classed without the search.
std::vector<std::int32_t> symmetry_classes(const Molecule& molecule, const BondGraph& graph) {
    const std::size_t n = graph.size();
    if (n == 0) return {};
    std::vector<std::int32_t> degree(n);
    for (std::size_t i = 0; i < n; ++i) degree[i] = static_cast<std::int32_t>(graph[i].size());
    std::vector<char> peeled(n, 0);
    std::vector<std::int32_t> parent(n, -1);
    std::vector<std::int32_t> order;  // peeled atoms, children before parents
    order.reserve(n);
    const auto remaining_neighbour = [&](std::size_t v) -> std::int32_t {
        for (const std::int32_t j : graph[v])
            if (!peeled[static_cast<std::size_t>(j - 1)]) return j - 1;
        return -1;
    };
    std::vector<std::int32_t> frontier;
    for (std::size_t i = 0; i < n; ++i)
        if (degree[i] == 1) frontier.push_back(static_cast<std::int32_t>(i));
    std::vector<std::int32_t> round;
    while (!frontier.empty()) {
        // Judged on the degrees before this round: two atoms of one round are
        // never bonded (each would see a partner with one bond).
        round.clear();
        for (const std::int32_t v : frontier) {
            const auto vi = static_cast<std::size_t>(v);
            if (peeled[vi] || degree[vi] != 1) continue;
            const std::int32_t p = remaining_neighbour(vi);
            if (p >= 0 && degree[static_cast<std::size_t>(p)] >= 2) {
                parent[vi] = p;
                round.push_back(v);
            }
        }
        frontier.clear();
        for (const std::int32_t v : round) {
            const auto vi = static_cast<std::size_t>(v);
            peeled[vi] = 1;
            degree[vi] = 0;
            order.push_back(v);
            const auto p = static_cast<std::size_t>(parent[vi]);
            if (--degree[p] == 1) frontier.push_back(parent[vi]);
        }
    }

    // Colours: the symbol and the sorted colours of the peeled children.
    std::vector<std::vector<std::int32_t>> children(n);
    for (const std::int32_t v : order) children[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])].push_back(v);
    std::vector<std::int32_t> colour(n, -1);
    Numbering<std::vector<std::int32_t>> colours;
    const auto colour_of = [&](std::size_t v) {
        std::vector<std::int32_t> key;
        key.reserve(children[v].size() + 1);
        for (const std::int32_t c : children[v]) key.push_back(colour[static_cast<std::size_t>(c)]);
        std::sort(key.begin(), key.end());
        const Symbol s = molecule.symbols[v];
        key.insert(key.begin(), static_cast<std::int32_t>(static_cast<unsigned char>(s[0]) << 8 |
                                                          static_cast<unsigned char>(s[1])));
        return colours(key);
    };
    for (const std::int32_t v : order) colour[static_cast<std::size_t>(v)] = colour_of(static_cast<std::size_t>(v));
    for (std::size_t v = 0; v < n; ++v)
        if (!peeled[v]) colour[v] = colour_of(v);

    // The classes of the atoms left: alone, in a pair, or searched.
    std::vector<std::int32_t> orbit(n, -1);
    Numbering<std::array<std::int32_t, 4>> orbits;
    std::vector<std::int32_t> searched_index(n, -1);
    std::vector<std::int32_t> searched;
    for (std::size_t v = 0; v < n; ++v) {
        if (peeled[v]) continue;
        const std::int32_t c = colour[v];
        if (degree[v] == 0) {
            orbit[v] = orbits({0, c, 0, 0});
        } else if (degree[v] == 1) {  // its partner has one bond too
            const std::int32_t other = colour[static_cast<std::size_t>(remaining_neighbour(v))];
            orbit[v] = orbits({1, std::min(c, other), std::max(c, other), c});
        } else {
            searched_index[v] = static_cast<std::int32_t>(searched.size());
            searched.push_back(static_cast<std::int32_t>(v));
        }
    }
    // The rest is searched one connected part at a time: a frame of many
    // like molecules would otherwise make nauty find every exchange of two
    // of them, one level each. Parts with the same canonical form are alike,
    // and an atom's class is the part's form with the smallest canonical
    // number among the atoms of its orbit in the part.
    Numbering<std::vector<std::int32_t>> forms;
    std::vector<char> reached(searched.size(), 0);
    std::vector<std::int32_t> part;
    std::vector<std::int32_t> index_in_part(searched.size(), -1);
    for (std::size_t start = 0; start < searched.size(); ++start) {
        if (reached[start] != 0) continue;
        part.assign(1, static_cast<std::int32_t>(start));
        reached[start] = 1;
        for (std::size_t at = 0; at < part.size(); ++at) {
            for (const std::int32_t j : graph[static_cast<std::size_t>(searched[static_cast<std::size_t>(part[at])])]) {
                const std::int32_t other = searched_index[static_cast<std::size_t>(j - 1)];
                if (other >= 0 && reached[static_cast<std::size_t>(other)] == 0) {
                    reached[static_cast<std::size_t>(other)] = 1;
                    part.push_back(other);
                }
            }
        }
        std::sort(part.begin(), part.end());
        for (std::size_t k = 0; k < part.size(); ++k) index_in_part[static_cast<std::size_t>(part[k])] = static_cast<std::int32_t>(k);
        std::vector<std::vector<int>> core(part.size());
        std::vector<std::int32_t> core_colour(part.size());
        for (std::size_t k = 0; k < part.size(); ++k) {
            const auto v = static_cast<std::size_t>(searched[static_cast<std::size_t>(part[k])]);
            core_colour[k] = colour[v];
            for (const std::int32_t j : graph[v]) {
                const std::int32_t other = searched_index[static_cast<std::size_t>(j - 1)];
                if (other >= 0) core[k].push_back(index_in_part[static_cast<std::size_t>(other)]);
            }
        }
        // A part that is all there is needs no canonical form (the larger
        // search for one is spared).
        if (part.size() == searched.size()) {
            const std::vector<int> part_orbits = nauty_orbits(core, core_colour);
            for (std::size_t k = 0; k < part.size(); ++k)
                orbit[static_cast<std::size_t>(searched[k])] = orbits({4, part_orbits[k], 0, 0});
            break;
        }
        std::vector<std::int32_t> canonical;
        std::vector<int> place;
        const std::vector<int> part_orbits = nauty_orbits(core, core_colour, &canonical, &place);
        const std::int32_t form = forms(canonical);
        std::vector<int> smallest(part.size(), static_cast<int>(part.size()));
        for (std::size_t k = 0; k < part.size(); ++k) {
            int& least = smallest[static_cast<std::size_t>(part_orbits[k])];
            least = std::min(least, place[k]);
        }
        for (std::size_t k = 0; k < part.size(); ++k) {
            const int least = smallest[static_cast<std::size_t>(part_orbits[k])];
            orbit[static_cast<std::size_t>(searched[static_cast<std::size_t>(part[k])])] = orbits({2, form, least, 0});
        }
    }
    // Peeled atoms from the last peeled (nearest the rest) outwards.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto v = static_cast<std::size_t>(*it);
        orbit[v] = orbits({3, orbit[static_cast<std::size_t>(parent[v])], colour[v], 0});
    }

    // Classes numbered in the order of their first atom.
    std::vector<std::int32_t> number(static_cast<std::size_t>(orbits.numbers.size()), -1);
    std::vector<std::int32_t> classes(n);
    std::int32_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t& own = number[static_cast<std::size_t>(orbit[i])];
        if (own < 0) own = next++;
        classes[i] = own;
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
