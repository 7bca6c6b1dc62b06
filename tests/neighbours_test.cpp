// The atoms bonded to the site: ascending lists, the limit itself counting
// as bonded, undefined element pairs reported once per pass, and the stops
// of the neighbourhood (no heavy neighbour, too many heavy neighbours, too
// many hydrogens), which only the placement path checks for valence.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chemistry_support.hpp"
#include "io/status.hpp"
#include "chem/neighbours.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace neighbours_test {

using testing::AtomLine;
using testing::DeckSpec;
using testing::Built;
using testing::molecule_of;
using testing::run_deck;

using List = std::vector<std::int32_t>;

const std::string no_heavy_neighbour =
    " something is wrong - can not find heavyatoms connected to the one to add\n";
const std::string undefined = " this type of bond is not defined";

TEST(Neighbours, ListsAscendWhateverTheDistances) {
    const Molecule molecule = molecule_of({
        {"C", {0.0, 0.0, 0.0}},   // 1: the site
        {"O", {0.0, 0.0, 1.5}},   // 2: bonded, farther than atom 6
        {"H", {1.19, 0.0, 0.0}},  // 3: bonded, farther than atom 7
        {"C", {3.0, 0.0, 0.0}},   // 4: too far
        {"H", {0.0, 3.0, 0.0}},   // 5: too far
        {"N", {0.0, -1.3, 0.0}},  // 6: bonded, nearest heavy atom
        {"H", {-1.0, 0.0, 0.0}},  // 7: bonded, nearest hydrogen
    });
    std::vector<Message> out;
    EXPECT_EQ(bonded_hydrogens(molecule, 1, out), (List{3, 7}));
    EXPECT_EQ(bonded_heavy_atoms(molecule, 1, out), (List{2, 6}));
    const Refusable<SiteNeighbours> found = find_neighbours(molecule, 1, false, out);
    ASSERT_FALSE(found.refused());
    const SiteNeighbours& site = found.value();
    EXPECT_EQ(site.hydrogens, (List{3, 7}));
    EXPECT_EQ(site.heavy_neighbours, (List{2, 6}));
    EXPECT_EQ(site.hydrogen_count(), 2);
    EXPECT_EQ(site.heavy_count(), 2);
    EXPECT_TRUE(out.empty());
}

// A coordinate on an axis gives the distance to the origin exactly, so the
// table's limit itself can be placed: bonded there, not one step beyond.
TEST(Neighbours, TheLimitItselfIsBonded) {
    struct Case {
        const char* site;
        const char* other;
        double limit;
    };
    const Case cases[] = {{"C", "H", 1.2}, {"O", "H", 1.5},  {"C", "O", 1.52},  {"N", "N", 1.7},
                          {"Si", "Cl", 2.4}, {"P", "C", 1.95}, {"B", "F", 1.5}, {"S", "S", 2.1}};
    const double beyond = std::numeric_limits<double>::infinity();
    for (const Case& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            for (const double d : {c.limit, -c.limit, std::nextafter(c.limit, beyond),
                                   -std::nextafter(c.limit, beyond)}) {
                SCOPED_TRACE(std::string(c.site) + "-" + c.other + " at " + std::to_string(d) + " on axis " +
                             std::to_string(axis));
                Vec3 at;
                (axis == 0 ? at.x : axis == 1 ? at.y : at.z) = d;
                const Molecule molecule = molecule_of({{c.site, {0.0, 0.0, 0.0}}, {c.other, at}});
                const bool bonded = std::fabs(d) == c.limit;
                std::vector<Message> out;
                const List found = std::string(c.other) == "H" ? bonded_hydrogens(molecule, 1, out)
                                                               : bonded_heavy_atoms(molecule, 1, out);
                EXPECT_EQ(found, bonded ? List{2} : List{});
                EXPECT_TRUE(out.empty());
            }
        }
    }
}

TEST(Neighbours, AHydrogenCentreCountsItself) {
    const Molecule molecule = molecule_of({{"H", {0.0, 0.0, 0.0}}, {"H", {0.74, 0.0, 0.0}}, {"H", {5.0, 0.0, 0.0}}});
    std::vector<Message> out;
    EXPECT_EQ(bonded_hydrogens(molecule, 1, out), (List{1, 2}));
    EXPECT_EQ(bonded_hydrogens(molecule, 3, out), (List{3}));
    // As the site the hydrogen never counts itself among its heavy atoms.
    EXPECT_EQ(bonded_heavy_atoms(molecule, 1, out), List{});
}

// An undefined pair is reported for each atom it concerns, in order, and the
// whole list once more, as the program has always printed it. A
// lower-case "h" is not a hydrogen; "Li" as the centre defines no pair.
TEST(Neighbours, UndefinedPairsReportedTwice) {
    const Molecule molecule = molecule_of({
        {"O", {0.0, 0.0, 0.0}},
        {"Br", {0.0, 0.0, 1.0}},
        {"C", {-1.4, 0.0, 0.0}},
        {"h", {0.0, 0.9, 0.0}},
        {"I", {20.0, 0.0, 0.0}},
        {"H", {0.0, -0.96, 0.0}},
        {"Li", {2.0, 2.0, 2.0}},
    });
    std::vector<Message> out;
    EXPECT_EQ(bonded_heavy_atoms(molecule, 1, out), List{3});
    const std::string one_pass = undefined + "O Br\n" + undefined + "O h \n" + undefined + "O I \n" + undefined +
                                 "O Li\n";
    EXPECT_EQ(testing::notes_text(out), one_pass + one_pass);

    std::vector<Message> hydrogens;
    EXPECT_EQ(bonded_hydrogens(molecule, 1, hydrogens), List{6});
    EXPECT_TRUE(hydrogens.empty());
    EXPECT_EQ(bonded_hydrogens(molecule, 7, hydrogens), List{});
    EXPECT_EQ(testing::notes_text(hydrogens), undefined + "LiH\n" + undefined + "LiH\n");
}

TEST(Neighbours, ASiteWithoutHeavyNeighboursStopsInEveryRunMode) {
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE("run mode " + std::to_string(mode));
        DeckSpec deck;
        deck.atoms = {{"O", 0.0, 0.0, 0.0}, {"H", 0.96, 0.0, 0.0}, {"H", -0.24, 0.93, 0.0}};
        deck.run_mode = mode;
        deck.site_atom = 1;
        deck.removal_atom = mode == 0 ? 0 : 1;
        const RunResult result = run_deck(deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, no_heavy_neighbour);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.files.empty());
    }
    // A site far from everything, and a hydrogen as the site, stop the same way.
    std::vector<Message> out;
    for (const Molecule& molecule : {molecule_of({{"C", {0.0, 0.0, 0.0}}, {"C", {0.0, 0.0, 1.67}}}),
                                     molecule_of({{"H", {0.0, 0.0, 0.0}}, {"C", {0.0, 0.0, 1.21}}})}) {
        EXPECT_EQ(testing::refusal_text(find_neighbours(molecule, 1, false, out)), no_heavy_neighbour);
    }
    EXPECT_TRUE(out.empty());
}

// Tetrahedral directions scaled to a bond length.
std::vector<AtomLine> tetrahedron(const char* symbol, double bond, int count) {
    const double t = bond / std::sqrt(3.0);
    const Vec3 corners[] = {{t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}};
    std::vector<AtomLine> atoms;
    for (int i = 0; i < count; ++i) atoms.push_back({symbol, corners[i].x, corners[i].y, corners[i].z});
    return atoms;
}

// The placement path checks the valence first: four heavy neighbours (and,
// since no rule serves them, five or more with at most one hydrogen) leave
// "error.dat" and nothing on standard output; more than three hydrogens
// stop with a record. Both stops leave no job file.
TEST(Neighbours, ValenceLimitsOfThePlacementPath) {
    const std::string four_heavy = " error, too many valence bonds           4\n";
    const std::string five_heavy = " error, too many valence bonds           5\n";
    const std::string four_hydrogens = " too many hydrogen atoms attached:           4 ,  please check your geometry\n";
    ASSERT_EQ(four_heavy.size(), 43u);  // 42 characters and the line end
    ASSERT_EQ(four_hydrogens.size(), 77u);

    const Vec3 octahedron[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto around = [](const char* site, std::vector<AtomLine> neighbours) {
        neighbours.insert(neighbours.begin(), AtomLine{site, 0.0, 0.0, 0.0});
        return neighbours;
    };
    auto sulfur_with = [&](int fluorines, std::vector<AtomLine> hydrogens) {
        std::vector<AtomLine> atoms = {{"S", 0.0, 0.0, 0.0}};
        for (int i = 0; i < fluorines; ++i) {
            atoms.push_back({"F", octahedron[i].x * 1.58, octahedron[i].y * 1.58, octahedron[i].z * 1.58});
        }
        atoms.insert(atoms.end(), hydrogens.begin(), hydrogens.end());
        return atoms;
    };
    std::vector<AtomLine> neopentane_with_hydrogens = around("C", tetrahedron("C", 1.53, 4));
    for (const AtomLine& h : tetrahedron("H", 1.0, 4)) neopentane_with_hydrogens.push_back({"H", -h.x, -h.y, -h.z});
    std::vector<AtomLine> ammonium = around("N", tetrahedron("H", 1.02, 4));
    ammonium.push_back({"C", 0.0, 0.0, -1.47});
    std::vector<AtomLine> five_hydrogens = ammonium;
    five_hydrogens.push_back({"H", 0.0, 0.0, 1.1});

    struct Case {
        const char* what;
        std::vector<AtomLine> atoms;
        std::string group;
        std::string out;
        std::string error_dat;  // empty: no error.dat
    };
    const Case cases[] = {
        {"four carbons", around("C", tetrahedron("C", 1.53, 4)), "H", "", four_heavy},
        {"four carbons, BF3", around("C", tetrahedron("C", 1.53, 4)), "BF3", "", four_heavy},
        {"four carbons and four hydrogens", neopentane_with_hydrogens, "Li", "", four_heavy},
        {"five fluorines", sulfur_with(5, {}), "H", "", five_heavy},
        {"five fluorines and a hydrogen", sulfur_with(5, {{"H", -0.9, -0.9, -0.3}}), "Li", "", five_heavy},
        {"four hydrogens and a carbon", ammonium, "H", four_hydrogens, ""},
        {"five hydrogens and a carbon", five_hydrogens, "BH3",
         " too many hydrogen atoms attached:           5 ,  please check your geometry\n", ""},
        // Two hydrogens beside more than one heavy neighbour pass the
        // valence check and then find no free place, before any table is
        // looked up (S (5, 2) is in none).
        {"five fluorines and two hydrogens", sulfur_with(5, {{"H", -0.9, -0.9, -0.3}, {"H", -0.9, 0.2, -1.0}}), "H",
         " no free position on the site atom - can not place the group to add\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeckSpec deck;
        deck.atoms = c.atoms;
        deck.group = c.group;
        const RunResult result = run_deck(deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        if (c.error_dat.empty()) {
            EXPECT_TRUE(result.files.empty());
        } else {
            ASSERT_EQ(result.files.size(), 1u);
            ASSERT_EQ(result.files.count("error.dat"), 1u);
            EXPECT_EQ(result.files.at("error.dat"), c.error_dat);
        }
    }
}

TEST(Neighbours, ValenceCheckAlone) {
    struct Case {
        std::int32_t heavy, hydrogens;
        std::string out, error_dat;
        bool stops;
    };
    const Case cases[] = {
        {1, 3, "", "", false},
        {3, 1, "", "", false},
        {5, 2, "", "", false},
        {6, 3, "", "", false},
        {4, 0, "", " error, too many valence bonds           4\n", true},
        {4, 7, "", " error, too many valence bonds           4\n", true},
        {5, 1, "", " error, too many valence bonds           5\n", true},
        {7, 0, "", " error, too many valence bonds           7\n", true},
        {2, 4, " too many hydrogen atoms attached:           4 ,  please check your geometry\n", "", true},
        {5, 4, " too many hydrogen atoms attached:           4 ,  please check your geometry\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heavy) + " heavy, " + std::to_string(c.hydrogens) + " hydrogens");
        const std::optional<Refusal> refusal = check_valence(c.heavy, c.hydrogens);
        EXPECT_EQ(refusal.has_value(), c.stops);
        if (!refusal) continue;
        std::string text;
        append_message(text, refusal->message);
        const bool to_file = refusal->target == RefusalTarget::error_report;
        EXPECT_EQ(to_file ? "" : text, c.out);
        EXPECT_EQ(to_file ? text : "", c.error_dat);
    }
}

// Whole decks (tests/fixtures/chemistry/n_*) against their expected files.
TEST(Neighbours, Fixtures) {
    const testing::BuiltFixture fixtures[] = {
        // Removing the hydrogen of a carbon with four carbon neighbours: the
        // valence is not checked when nothing is placed, and a text that
        // names no group consults no table. One atom fewer, charge -1; five
        // carbons and the extra electron hold 31 electrons, a doublet.
        {"n_crowded_carbon_remove",
         [](const Built& built) {
             testing::expect_charge(built, -1, 2);
             ASSERT_EQ(built.atoms.size(), 5u);
             for (const auto& atom : built.atoms) EXPECT_EQ(atom.symbol, "C");
         }},
        // Replacing it instead passes no valence check either; the proton
        // table has no key (C, 4, 1) and stops the run (see the .out file).
        {"n_crowded_carbon_replace_h", [](const Built& built) { EXPECT_TRUE(built.atoms.empty()); }},
        // Four heavy neighbours and no hydrogen, removal only: the "skip
        // removing" record, then the whole molecule, neutral.
        {"n_crowded_sulfur_remove",
         [](const Built& built) {
             testing::expect_charge(built, 0, 1);
             EXPECT_EQ(built.atoms.size(), 5u);
         }},
        // Br and I are reported in each of the two heavy passes, wherever they
        // lie; the proton still goes on the outward bisector of C-O-H (a
        // right angle here), 0.96 from the oxygen. O, Br, C, I, H and the
        // proton less its charge: 8 + 35 + 6 + 53 + 1 + 1 - 1 = 103
        // electrons, a doublet.
        {"n_bromine_and_iodine",
         [](const Built& built) {
             testing::expect_charge(built, 1, 2);
             const double d = 0.96 / std::sqrt(2.0);
             testing::expect_atom(built, 6, "H", {d, d, 0.0});
         }},
        // Lithium as the site bonds to nothing: the hydrogen search reports
        // the literal "H" twice, the heavy search each heavy atom twice, and
        // the run stops.
        {"n_lithium_site", [](const Built& built) { EXPECT_TRUE(built.atoms.empty()); }},
    };
    for (const testing::BuiltFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        f.by_hand(testing::check_built_fixture(f.name));
    }
    EXPECT_EQ(testing::read_text_file(testing::fixture_path("n_crowded_carbon_replace_h", ".out")),
              " check library XHdistanceC            4           1\n");
    EXPECT_EQ(testing::read_text_file(testing::fixture_path("n_crowded_sulfur_remove", ".out")),
              " can not find hydrogenatoms to be removed, skip removing\n");
    EXPECT_EQ(testing::read_text_file(testing::fixture_path("n_bromine_and_iodine", ".out")),
              undefined + "O Br\n" + undefined + "O I \n" + undefined + "O Br\n" + undefined + "O I \n");
    EXPECT_EQ(testing::read_text_file(testing::fixture_path("n_lithium_site", ".out")),
              undefined + "LiH\n" + undefined + "LiH\n" + undefined + "LiC \n" + undefined + "LiO \n" + undefined +
                  "LiC \n" + undefined + "LiO \n" + no_heavy_neighbour);
}

}  // namespace neighbours_test
}  // namespace adductprep
