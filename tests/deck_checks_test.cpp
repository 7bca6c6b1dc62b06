// Decks the chemistry can not serve are rejected right after reading, each
// with one record on standard output, status 0 and no job file: the run
// mode, the group (only when one is added), the atom numbers, the pairing of
// removal and site in run mode 1, and a blank job file name. The first check
// that fails is the one reported.
#include <gtest/gtest.h>

#include <string>

#include "chemistry_support.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace deck_checks_test {

using testing::DeckSpec;

// Formaldehyde; the oxygen (2) has no hydrogen, the carbon (1) has two.
DeckSpec formaldehyde() {
    DeckSpec deck;
    deck.atoms = {{"C", 0.0, 0.0, -0.529}, {"O", 0.0, 0.0, 0.676}, {"H", 0.0, 0.935, -1.116},
                  {"H", 0.0, -0.935, -1.116}};
    deck.site_atom = 2;
    return deck;
}

// A variation of the formaldehyde deck; unnamed fields keep its values.
struct Case {
    const char* what;
    int mode = 0;
    int site = 2;
    int removal = 0;
    const char* group = "H";
    const char* filename = "job.com";
    std::string record = "";
};

DeckSpec deck_of(const Case& c) {
    DeckSpec deck = formaldehyde();
    deck.run_mode = c.mode;
    deck.site_atom = c.site;
    deck.removal_atom = c.removal;
    deck.group = std::string(c.group);
    deck.filename = std::string(c.filename);
    return deck;
}

const Case rejected[] = {
    {.what = "run mode 3", .mode = 3, .record = " run mode must be 0, 1 or 2:           3\n"},
    {.what = "run mode -1", .mode = -1, .record = " run mode must be 0, 1 or 2:          -1\n"},
    // The group is shown with its three characters.
    {.what = "group li", .group = "li", .record = " unknown group to add: li \n"},
    {.what = "group LI", .group = "LI", .record = " unknown group to add: LI \n"},
    {.what = "group h", .group = "h", .record = " unknown group to add: h  \n"},
    {.what = "group bf3", .group = "bf3", .record = " unknown group to add: bf3\n"},
    {.what = "group BH4", .group = "BH4", .record = " unknown group to add: BH4\n"},
    {.what = "group Na in mode 2", .mode = 2, .removal = 1, .group = "Na", .record = " unknown group to add: Na \n"},
    {.what = "site atom 0", .site = 0, .record = " site atom out of range:           0\n"},
    {.what = "site atom beyond the molecule", .site = 5, .record = " site atom out of range:           5\n"},
    {.what = "site atom -2", .site = -2, .record = " site atom out of range:          -2\n"},
    {.what = "removal atom 0 in mode 2", .mode = 2, .removal = 0, .record = " removal atom out of range:           0\n"},
    {.what = "removal atom beyond the molecule in mode 1",
     .mode = 1,
     .site = 1,
     .removal = 5,
     .record = " removal atom out of range:           5\n"},
    {.what = "mode 1 removing from another atom",
     .mode = 1,
     .site = 2,
     .removal = 1,
     .record = " run mode 1 needs the removal atom to be the site atom:           1           2\n"},
    {.what = "blank job file name", .filename = "''", .record = " job file name is blank\n"},
    {.what = "job file name of blanks", .filename = "'    '", .record = " job file name is blank\n"},
    // Several faults: the checks run in a fixed order.
    {.what = "run mode before group",
     .mode = 7,
     .site = 0,
     .group = "xx",
     .record = " run mode must be 0, 1 or 2:           7\n"},
    {.what = "group before site", .site = 0, .group = "xx", .record = " unknown group to add: xx \n"},
    {.what = "site before removal", .mode = 2, .site = 9, .removal = 9, .record = " site atom out of range:           9\n"},
    {.what = "removal before pairing and name",
     .mode = 1,
     .site = 1,
     .removal = 6,
     .filename = "''",
     .record = " removal atom out of range:           6\n"},
    {.what = "pairing before name",
     .mode = 1,
     .site = 1,
     .removal = 2,
     .filename = "''",
     .record = " run mode 1 needs the removal atom to be the site atom:           2           1\n"},
};

void expect_rejected(const DeckSpec& deck, const std::string& record) {
    const RunResult result = testing::run_deck(deck);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, record);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.files.empty());
}

TEST(DeckChecks, RejectedDecks) {
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.what);
        expect_rejected(deck_of(c), c.record);
    }
    // Checked before the neighbour search: a water oxygen would stop there.
    SCOPED_TRACE("unknown group on a site without heavy neighbours");
    DeckSpec water = deck_of({.what = "", .site = 1, .group = "OH"});
    water.atoms = {{"O", 0.0, 0.0, 0.0}, {"H", 0.96, 0.0, 0.0}, {"H", -0.24, 0.93, 0.0}};
    expect_rejected(water, " unknown group to add: OH \n");
}

// Decks that pass: what the checks leave alone.
TEST(DeckChecks, AcceptedDecks) {
    struct Accepted {
        Case deck;
        int charge, multiplicity;
        std::size_t atoms;  // in the geometry written, as the coordinate block lists them
    };
    const Accepted accepted[] = {
        {{.what = "H"}, 1, 1, 5},
        {{.what = "Li", .group = "Li"}, 1, 1, 5},
        {{.what = "BH3", .group = "BH3"}, 0, 1, 8},
        {{.what = "BF3", .group = "BF3"}, 0, 1, 8},
        // A longer text keeps its first three characters.
        {{.what = "BF3X", .group = "BF3X"}, 0, 1, 8},
        // Nothing is added in mode 1: any text will do.
        {{.what = "unknown text in mode 1", .mode = 1, .site = 1, .removal = 1, .group = "no"}, -1, 1, 3},
        // The removal atom is not used in mode 0, whatever it holds.
        {{.what = "removal atom out of range in mode 0", .removal = 99}, 1, 1, 5},
        {{.what = "removal atom -1 in mode 0", .removal = -1}, 1, 1, 5},
        {{.what = "mode 2 on the carbon's hydrogen", .mode = 2, .removal = 1}, 0, 1, 4},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.deck.what);
        const RunResult result = testing::run_deck(deck_of(a.deck));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        ASSERT_EQ(result.files.count("job.com"), 1u);
        const testing::Built built = testing::build_deck(deck_of(a.deck));
        ASSERT_FALSE(built.refusal);
        testing::expect_charge(built, a.charge, a.multiplicity);
        EXPECT_EQ(built.atoms.size(), a.atoms);
    }
}

// In mode 0 a removal atom equal to the site takes the placement path: the
// same job file as with no removal atom at all.
TEST(DeckChecks, ModeZeroWithTheSiteAsRemovalAtomPlaces) {
    DeckSpec deck = formaldehyde();
    deck.removal_atom = 0;
    const RunResult reference = testing::run_deck(deck);
    deck.removal_atom = 2;
    const RunResult same_atom = testing::run_deck(deck);
    EXPECT_EQ(same_atom.out, "");
    ASSERT_EQ(same_atom.files.count("job.com"), 1u);
    EXPECT_EQ(same_atom.files, reference.files);
    const testing::Built built = testing::build_deck(deck);
    ASSERT_EQ(built.atoms.size(), 5u);
    testing::expect_atom(built, 5, "H", {0.0, 0.0, 1.636});
}

}  // namespace deck_checks_test
}  // namespace adductprep
