// Symmetry classes from the bond graph, on molecules whose symmetry can be
// read off their structure.
#include "chem/symmetry.hpp"

#include <gtest/gtest.h>
#include <nausparse.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "formats/xyz_format.hpp"
#include "chem/bond_limits.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace symmetry_test {

using testing::molecule_of;

// Three hydrogens 1.091 A from `centre`, on the side away from `from`
// (0.36 A along the axis, 1.03 A across it, 120 degrees apart).
std::vector<Vec3> methyl_hydrogens(Vec3 centre, Vec3 from) {
    const Vec3 axis = unit(centre - from);
    const Vec3 helper = std::fabs(axis.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 p = unit(cross(axis, helper));
    const Vec3 q = cross(axis, p);
    std::vector<Vec3> hydrogens;
    for (int k = 0; k < 3; ++k) {
        const double angle = 2.0943951023931953 * k;
        hydrogens.push_back(centre + axis * 0.36 + (p * std::cos(angle) + q * std::sin(angle)) * 1.03);
    }
    return hydrogens;
}

Molecule pyridine() {
    return molecule_of({{"N", {0.0, 1.391, 0.0}},   {"C", {1.14, 0.696, 0.0}},  {"C", {1.197, -0.696, 0.0}},
                        {"C", {0.0, -1.391, 0.0}},  {"C", {-1.197, -0.696, 0.0}}, {"C", {-1.14, 0.696, 0.0}},
                        {"H", {2.07, 1.26, 0.0}},   {"H", {2.16, -1.21, 0.0}},  {"H", {0.0, -2.48, 0.0}},
                        {"H", {-2.16, -1.21, 0.0}}, {"H", {-2.07, 1.26, 0.0}}});
}

// Pyridine with the hydrogen of C2 (atom 7) replaced by a methyl carbon
// 1.50 A out along the same direction, its hydrogens 12 to 14.
Molecule picoline() {
    Molecule m = pyridine();
    const Vec3 c2 = position(m, 2);
    const Vec3 methyl = c2 + unit(position(m, 7) - c2) * 1.50;
    m.symbols[6] = {'C', ' '};
    m.elements[6] = Element::C;
    m.positions[6] = methyl;
    for (const Vec3 h : methyl_hydrogens(methyl, c2)) add_atom(m, {'H', ' '}, h);
    return m;
}

Molecule benzene() {
    Molecule m;
    for (const double r : {1.39, 2.48}) {
        for (int k = 0; k < 6; ++k) {
            const double angle = 1.0471975511965976 * k;
            add_atom(m, {r < 2 ? 'C' : 'H', ' '}, {r * std::cos(angle), r * std::sin(angle), 0.0});
        }
    }
    return m;
}

// C1 carbonyl carbon, O2, methyl carbons C3 and C4, hydrogens 5 to 10.
Molecule acetone() {
    Molecule m = molecule_of({{"C", {0.0, 0.0, 0.0}}, {"O", {0.0, 0.0, 1.21}},
                              {"C", {1.28, 0.0, -0.74}}, {"C", {-1.28, 0.0, -0.74}}});
    for (const std::int32_t carbon : {3, 4}) {
        for (const Vec3 h : methyl_hydrogens(position(m, carbon), position(m, 1))) add_atom(m, {'H', ' '}, h);
    }
    return m;
}

// Atoms grouped by class, each class listed by ascending atom number.
std::vector<std::vector<std::int32_t>> partition(const std::vector<std::int32_t>& classes) {
    std::vector<std::vector<std::int32_t>> groups;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const auto c = static_cast<std::size_t>(classes[i]);
        if (groups.size() <= c) groups.resize(c + 1);
        groups[c].push_back(static_cast<std::int32_t>(i + 1));
    }
    return groups;
}

using Partition = std::vector<std::vector<std::int32_t>>;

char symbol_of(const Molecule& m, std::int32_t atom) { return symbol(m, atom)[0]; }

TEST(SymmetryClasses, PyridineMirrorsThroughTheNitrogenAndC4) {
    // One nitrogen; C2/C6, C3/C5 and their hydrogens pair up; C4 and H9 lie on the mirror.
    EXPECT_EQ(partition(symmetry_classes(pyridine())),
              (Partition{{1}, {2, 6}, {3, 5}, {4}, {7, 11}, {8, 10}, {9}}));
}

TEST(SymmetryClasses, AcetoneHasOneOxygenOneMethylCarbonClassAndOneHydrogenClass) {
    EXPECT_EQ(partition(symmetry_classes(acetone())), (Partition{{1}, {2}, {3, 4}, {5, 6, 7, 8, 9, 10}}));
}

TEST(SymmetryClasses, BenzeneHasOneCarbonClass) {
    EXPECT_EQ(partition(symmetry_classes(benzene())), (Partition{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
}

TEST(SymmetryClasses, PicolineRingCarbonsAreAllDifferent) {
    // The methyl breaks the mirror: C3 and C5 differ by the neighbour C2 or
    // C6, which differ by their methyl or hydrogen; C4 by its distance to N.
    const std::vector<std::int32_t> classes = symmetry_classes(picoline());
    std::vector<std::int32_t> ring;
    for (const std::int32_t atom : {2, 3, 4, 5, 6}) ring.push_back(classes[static_cast<std::size_t>(atom - 1)]);
    std::sort(ring.begin(), ring.end());
    EXPECT_EQ(std::unique(ring.begin(), ring.end()), ring.end());
    // The methyl hydrogens are one class.
    EXPECT_EQ(class_members(classes, 13), (std::vector<std::int32_t>{13, 12, 14}));
}

TEST(SymmetryClasses, SameElementsInDifferentPlacesOfAChainDiffer) {
    // H-O-C-C-O-H bent out of line is symmetric end to end; H-O-C-C-H (one O
    // replaced) is not: the two carbons split once the oxygen's class reaches them.
    const Molecule glycol = molecule_of({{"O", {0, 0, 0}},    {"C", {1.4, 0, 0}}, {"C", {2.0, 1.3, 0}},
                                         {"O", {3.4, 1.3, 0}}, {"H", {-0.3, -0.9, 0}}, {"H", {3.7, 2.2, 0}}});
    EXPECT_EQ(partition(symmetry_classes(glycol)), (Partition{{1, 4}, {2, 3}, {5, 6}}));
    const Molecule ethanol_like = molecule_of(
        {{"O", {0, 0, 0}}, {"C", {1.4, 0, 0}}, {"C", {2.0, 1.3, 0}}, {"H", {-0.3, -0.9, 0}}, {"H", {3.0, 1.3, 0}}});
    EXPECT_EQ(partition(symmetry_classes(ethanol_like)), (Partition{{1}, {2}, {3}, {4}, {5}}));
}

TEST(SymmetryClasses, UnknownElementsAreUnbondedAndKeptApartBySymbol) {
    // Xe has no bond limit: it bonds to nothing, so the two waters are alike
    // however near the xenon is.
    const Molecule m = molecule_of({{"Xe", {0, 0, 0}}, {"O", {1.0, 0, 0}}, {"H", {1.3, 0.9, 0}},
                                    {"O", {-1.0, 0, 0}}, {"H", {-1.3, 0.9, 0}}});
    EXPECT_EQ(partition(symmetry_classes(m)), (Partition{{1}, {2, 4}, {3, 5}}));
}

// A molecule of tests/fixtures/molecules (built from SMILES by from_smiles.py).
Molecule fixture_molecule(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/fixtures/molecules/" + name + ".xyz");
    std::stringstream text;
    text << in.rdbuf();
    MoleculeFile file = read_xyz(name, text.str());
    EXPECT_FALSE(file.error);
    EXPECT_EQ(file.molecules.size(), 1u);
    return file.molecules.empty() ? Molecule{} : file.molecules.front().molecule;
}

// Class sizes of the atoms with `symbol`, ascending.
std::vector<std::size_t> class_sizes(const Molecule& m, const std::vector<std::int32_t>& classes, char symbol) {
    std::vector<std::size_t> sizes;
    for (const auto& group : partition(classes)) {
        if (!group.empty() && symbol_of(m, group.front()) == symbol) sizes.push_back(group.size());
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

TEST(SymmetryClasses, CuneaneHasThreeCarbonOrbits) {
    // Cuneane (C8H8): every carbon has three carbon neighbours and one
    // hydrogen, so neighbour counts never split them; its symmetry (C2v)
    // exchanges the carbons in orbits of 2, 2 and 4 (the two carbons shared by
    // the two three-rings, the two bridging ones, and the four others), and
    // the hydrogens follow their carbons.
    const Molecule m = fixture_molecule("cuneane");
    ASSERT_EQ(atom_count(m), 16);
    const std::vector<std::int32_t> classes = symmetry_classes(m);
    EXPECT_EQ(class_sizes(m, classes, 'C'), (std::vector<std::size_t>{2, 2, 4}));
    EXPECT_EQ(class_sizes(m, classes, 'H'), (std::vector<std::size_t>{2, 2, 4}));
}

TEST(SymmetryClasses, TwoCrownEthersInOneFrameKeepTheirOxygensApart) {
    // 12-crown-4 and 15-crown-5 side by side: every oxygen sits between two
    // CH2 groups, but no symmetry maps a 12-ring oxygen onto a 15-ring one.
    const Molecule m = fixture_molecule("crown_ethers");
    const std::vector<std::int32_t> classes = symmetry_classes(m);
    EXPECT_EQ(class_sizes(m, classes, 'O'), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(class_sizes(m, classes, 'C'), (std::vector<std::size_t>{8, 10}));
}

TEST(SymmetryClasses, EmptyMoleculeHasNoClasses) { EXPECT_TRUE(symmetry_classes(Molecule{}).empty()); }

TEST(SymmetryClasses, MembersListTheAtomFirst) {
    const std::vector<std::int32_t> classes = symmetry_classes(pyridine());
    EXPECT_EQ(class_members(classes, 6), (std::vector<std::int32_t>{6, 2}));
    EXPECT_EQ(class_members(classes, 1), (std::vector<std::int32_t>{1}));
}

}  // namespace symmetry_test
}  // namespace adductprep

namespace adductprep {
namespace symmetry_test {

// The orbits as the search over the whole coloured bond graph finds them,
// with nothing peeled off first: nauty on every atom, one cell per symbol.
std::vector<std::int32_t> whole_graph_classes(const Molecule& molecule) {
    const auto graph = bond_graph(molecule);
    const int n = static_cast<int>(graph.size());
    std::vector<std::size_t> starts;
    std::vector<int> degrees;
    std::vector<int> edges;
    for (const auto& list : graph) {
        starts.push_back(edges.size());
        degrees.push_back(static_cast<int>(list.size()));
        for (const std::int32_t j : list) edges.push_back(j - 1);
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
    std::vector<int> lab(graph.size());
    std::iota(lab.begin(), lab.end(), 0);
    const auto key = [&](int atom) { return text(molecule.symbols[static_cast<std::size_t>(atom)]); };
    std::stable_sort(lab.begin(), lab.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<int> ptn(graph.size(), 1);
    for (std::size_t k = 0; k < lab.size(); ++k)
        if (k + 1 == lab.size() || key(lab[k]) != key(lab[k + 1])) ptn[k] = 0;
    std::vector<int> orbits(graph.size());
    DEFAULTOPTIONS_SPARSEGRAPH(options);
    options.defaultptn = FALSE;
    statsblk stats;
    sparsenauty(&sg, lab.data(), ptn.data(), orbits.data(), &options, &stats, nullptr);
    std::vector<std::int32_t> classes(graph.size(), -1);
    std::int32_t next = 0;
    for (std::size_t i = 0; i < graph.size(); ++i) {
        const auto representative = static_cast<std::size_t>(orbits[i]);
        if (classes[representative] < 0) classes[representative] = next++;
        classes[i] = classes[representative];
    }
    return classes;
}

// Several molecules side by side in one frame, 30 A apart along x.
Molecule side_by_side(const std::vector<Molecule>& parts) {
    Molecule m;
    double shift = 0;
    for (const Molecule& part : parts) {
        for (std::int32_t a = 1; a <= atom_count(part); ++a)
            add_atom(m, symbol(part, a), position(part, a) + Vec3{shift, 0, 0});
        shift += 30;
    }
    return m;
}

Molecule water(double tilt) {
    return molecule_of({{"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}, {"H", {-0.24, 0.93 * std::cos(tilt), 0.93 * std::sin(tilt)}}});
}

// Branches peeled off before the search (hydrogens, methyls, whole chains,
// molecules that are trees, pairs such as H2, lone atoms) must leave the
// classes exactly as the search over the whole graph gives them: every
// fixture molecule, and frames mixing ring and tree molecules, twins of one
// molecule, and parts alike in their elements but not in their bonds.
TEST(SymmetryClasses, PeelingBranchesKeepsTheClassesOfTheWholeSearch) {
    std::vector<std::pair<std::string, Molecule>> cases;
    for (const char* name : {"acetonitrile", "caffeine", "carbon_monoxide", "crown_ethers", "cuneane",
                             "dimethylformamide", "dimethylphosphine", "indole", "methyl_azide", "methyl_isocyanide",
                             "methylphosphine", "nitric_oxide", "nitrobenzene", "nitromethane", "phosphine", "pyridine",
                             "pyridine_n_oxide", "pyrrole", "tempo", "trimethylamine"})
        cases.emplace_back(name, fixture_molecule(name));
    cases.emplace_back("pyridine", pyridine());
    cases.emplace_back("picoline", picoline());
    cases.emplace_back("acetone", acetone());
    cases.emplace_back("benzene", benzene());
    const Molecule h2 = molecule_of({{"H", {0, 0, 0}}, {"H", {0.74, 0, 0}}});
    const Molecule hf = molecule_of({{"H", {0, 0, 0}}, {"F", {0.92, 0, 0}}});
    const Molecule lone = molecule_of({{"Ar", {0, 0, 0}}});
    cases.emplace_back("trees, pairs, lone atoms",
                       side_by_side({water(0.3), h2, acetone(), water(1.1), hf, lone, h2, acetone(), lone}));
    cases.emplace_back("rings and trees", side_by_side({picoline(), benzene(), pyridine(), picoline(),
                                                        fixture_molecule("trimethylamine"), benzene()}));
    cases.emplace_back("cuneane and crown ethers", side_by_side({fixture_molecule("cuneane"),
                                                                 fixture_molecule("crown_ethers"),
                                                                 fixture_molecule("cuneane")}));
    for (const auto& [name, molecule] : cases) {
        EXPECT_EQ(partition(symmetry_classes(molecule)), partition(whole_graph_classes(molecule))) << name;
    }
}

// HO-(CH2)m-OH on a zig-zag (C-C 1.54 A, C-O 1.43, O-H 0.96, C-H 1.09):
// the only symmetries are the mirror through the middle of the chain and
// the mirror of the zig-zag's plane, so the two ends are one class, carbon k
// goes with carbon m + 1 - k, and the four hydrogens of those two carbons
// with each other. 6,004 atoms, in atom order O, H, then C, H, H per carbon,
// then O, H.
TEST(SymmetryClasses, LongDiolChainPairsEachCarbonWithItsMirrorImage) {
    constexpr int m = 2000;
    const double half = 109.4712206 * 3.14159265358979323846 / 360.0;
    const auto place = [&](int k) { return Vec3{k * 1.54 * std::sin(half), (k % 2 != 0 ? 1.54 * std::cos(half) : 0.0), 0}; };
    Molecule chain;
    const auto add = [&](char s, Vec3 at) { add_atom(chain, Symbol{s, ' '}, at); };
    const auto end = [&](int carbon, int o_place, int h_place) {
        const Vec3 o = place(carbon) + (place(o_place) - place(carbon)) * (1.43 / 1.54);
        add('O', o);
        add('H', o + (place(h_place) - place(o_place)) * (0.96 / 1.54));
    };
    end(1, 0, -1);
    for (int k = 1; k <= m; ++k) {
        const Vec3 c = place(k);
        const double out = (k % 2 != 0 ? 1.0 : -1.0) * 1.09 * std::cos(half);
        add('C', c);
        add('H', c + Vec3{0, out, 1.09 * std::sin(half)});
        add('H', c + Vec3{0, out, -1.09 * std::sin(half)});
    }
    end(m, m + 1, m + 2);
    ASSERT_EQ(atom_count(chain), 3 * m + 4);

    const auto carbon = [](int k) { return 3 + 3 * (k - 1); };  // atom number of carbon k
    Partition expected{{1, 3 * m + 3}, {2, 3 * m + 4}};
    for (int k = 1; k <= m / 2; ++k) {
        expected.push_back({carbon(k), carbon(m + 1 - k)});
        expected.push_back({carbon(k) + 1, carbon(k) + 2, carbon(m + 1 - k) + 1, carbon(m + 1 - k) + 2});
    }
    std::sort(expected.begin(), expected.end());
    Partition found = partition(symmetry_classes(chain));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

// The bond graph found through cells must be the one every pair gives: a
// random cloud of bondable and unbondable elements (bonds across cell
// borders, at all distances), plus atoms far out, huge and not-a-number.
TEST(BondGraph, CellsGiveTheSameBondsAsEveryPair) {
    const char* symbols[] = {"H", "C", "N", "O", "Cl", "Si", "Fe"};
    std::vector<testing::PlacedAtom> atoms;
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
    };
    for (int k = 0; k < 600; ++k)
        atoms.push_back({symbols[k % 7], {next() * 12 - 6, next() * 12 - 6, next() * 12 - 6}});
    atoms.push_back({"C", {1e300, 0, 0}});
    atoms.push_back({"C", {1e300, 0, 1.5}});
    atoms.push_back({"C", {-1e15, 2, 2}});
    atoms.push_back({"C", {std::nan(""), 0, 0}});
    atoms.push_back({"C", {2.4, 0, 0}});  // 2.4 apart across a cell border: a Si-Si limit
    atoms.push_back({"Si", {4.8, 0, 0}});
    Molecule molecule;
    for (const testing::PlacedAtom& atom : atoms) {
        const std::string padded = std::string(atom.symbol) + "  ";
        add_atom(molecule, Symbol{padded[0], padded[1]}, atom.at);
    }
    const auto graph = bond_graph(molecule);
    const std::size_t n = molecule.positions.size();
    ASSERT_EQ(graph.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::int32_t> expected;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const auto limit = bond_limit(molecule.elements[std::min(i, j)], molecule.elements[std::max(i, j)]);
            if (limit && distance(molecule.positions[std::min(i, j)], molecule.positions[std::max(i, j)]) <= *limit)
                expected.push_back(static_cast<std::int32_t>(j + 1));
        }
        ASSERT_EQ(graph[i], expected) << "atom " << i + 1;
    }
}

}  // namespace symmetry_test
}  // namespace adductprep
