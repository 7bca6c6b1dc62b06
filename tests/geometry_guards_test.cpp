// A geometry that can not be right never reaches a job file: a site whose
// second heavy neighbour holds one of the two-hydrogen places, atoms placed
// on top of others, coordinates wider than the job file's field. Each stop
// is one record and no file; the fixtures come from real molecules. Then the
// property behind the guards, over every example and fixture molecule.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "chem/build.hpp"
#include "qm/programs.hpp"
#include "chemistry_support.hpp"
#include "formats/input_deck.hpp"
#include "formats/error.hpp"

namespace adductprep {
namespace geometry_guards_test {

// The expected .out of each holds the one record written by hand (after the
// notes the neighbour search makes on the way); none writes a job file.
const char* const refused_fixtures[] = {
    // Tetrahydrofuran C3 + H: C2 and O4 both bonded, two hydrogens. The
    // places away from C2 include the one O4 sits on (a hydrogen would land
    // 0.54 A from O4).
    "no_free_position_tetrahydrofuran_c3_h",
    // The same site shape on a small made-up chain (carbons 1.5 and 1.49 A
    // from the site): before the check it was written with a hydrogen 0.8 A
    // from the second carbon.
    "two_hydrogens_two_carbons_h",
    // 2-Bromopyridine C2 + BH3: no bond limit for C-Br, so the site counts
    // C3 and N7 only and their outward bisector points at Br1 (see below).
    "overlap_bromopyridine_c2_bh3",
    // Pyridine with N at x = 999999.3 and the ring behind it along -x: every
    // input coordinate fits, the proton 1.0 further along +x does not.
    "too_wide_pyridinium_far_from_origin",
    // The order of the checks: degenerate before too wide, too wide before
    // overlap (2-bromopyridine as above, 10^6 A out along x).
    "check_order_degenerate_before_wide",
    "check_order_wide_before_overlap",
};

TEST(GeometryGuards, RefusedFixtures) {
    for (const char* name : refused_fixtures) {
        SCOPED_TRACE(name);
        const testing::Built built = testing::check_built_fixture(name);
        EXPECT_TRUE(built.atoms.empty());
        EXPECT_TRUE(built.refusal);
    }
}

// Why the bromopyridine fixture is an overlap, from its coordinates: the
// two-heavy-neighbour bisector from C2 away from C3 and N7, at the C-B
// length 2.0, ends 0.11 A from Br1 (C2-Br1 is 1.90 A and nearly on that line).
TEST(GeometryGuards, BromopyridineBoronLandsOnTheBromine) {
    const Vec3 br = {-1.9664, 4.1278, -1.6330}, c2 = {-1.8822, 4.1518, 0.2616};
    const Vec3 c3 = {-3.0061, 4.5427, 0.9760}, n7 = {-0.7191, 3.7832, 0.8420};
    const Vec3 a = c3 - c2, b = n7 - c2;
    ASSERT_GE(dot(a, b) / (length(a) * length(b)), -0.95);  // a bent site: the bisector
    const Vec3 boron = c2 + unit(Vec3{} - a - b) * 2.0;
    EXPECT_NEAR(length(boron - br), 0.11, 0.01);
}

// The width limit belongs to the job file, not to the chemistry: without a
// writer's check the far carbon is kept where it was and the proton is
// placed; the writer's own check still rejects the far carbon alone.
TEST(GeometryGuards, NoWidthLimitWithoutAWritersCheck) {
    const Molecule molecule = testing::molecule_of({{"C", {0.0, 0.0, -0.529}},
                                                    {"O", {0.0, 0.0, 0.676}},
                                                    {"H", {0.0, 0.935, -1.116}},
                                                    {"H", {0.0, -0.935, -1.116}},
                                                    {"C", {1e300, 0.0, 0.0}}});
    Request request;
    request.site_atom = 2;
    request.group = Group::H;
    const Outcome outcome = build_geometry(molecule, request);
    ASSERT_FALSE(refused(outcome));
    EXPECT_EQ(position(outcome.molecule, 5).x, 1e300);
    ASSERT_EQ(outcome.added.size(), 1u);
    EXPECT_EQ(outcome.added[0].symbol, "H");
    EXPECT_FALSE(default_program().position_fits(position(outcome.molecule, 5)));
    EXPECT_TRUE(default_program().position_fits(outcome.added[0].position));
}

// The width limit is the job file's rounding: a coordinate is refused when its
// 7-decimal rounding needs a 15th column (1000000.0000000, -100000.0000000).
// A carbon far off the formaldehyde holds the value; it bonds to nothing.
TEST(GeometryGuards, TooWideFollowsTheRoundingOfTheField) {
    struct Case {
        double x;
        bool fits;
    };
    const Case cases[] = {
        {999999.9999999, true},     // "999999.9999999": 14 columns
        {999999.99999994, true},    // rounds down to the same
        {999999.99999996, false},   // rounds up to 1000000.0000000
        {1e300, false},
        {-99999.9999999, true},     // "-99999.9999999": 14 columns
        {-99999.99999996, false},   // rounds to -100000.0000000
        {-100000.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Molecule molecule = testing::molecule_of({{"C", {0.0, 0.0, -0.529}},
                                                        {"O", {0.0, 0.0, 0.676}},
                                                        {"H", {0.0, 0.935, -1.116}},
                                                        {"H", {0.0, -0.935, -1.116}},
                                                        {"C", {c.x, 0.0, 0.0}}});
        Request request;
        request.site_atom = 2;
        request.group = Group::H;
        const Outcome outcome = build_geometry(molecule, request, {}, default_program().position_fits);
        if (c.fits) {
            EXPECT_FALSE(refused(outcome));
        } else {
            ASSERT_TRUE(refused(outcome));
            EXPECT_EQ(testing::notes_text({outcome.refusal->message}), " coordinates too large for the job file\n");
        }
    }
}

// ---------------------------------------------------------------------------
// Property: no written job file has a placed atom within 0.5 A of another.

std::vector<std::filesystem::path> molecule_decks() {
    std::vector<std::filesystem::path> decks;
    for (const char* dir : {ADDUCTPREP_TEST_DATA "/fixtures/chemistry", ADDUCTPREP_SOURCE_DIR "/examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".inp") decks.push_back(entry.path());
        }
    }
    return decks;
}

std::string exact(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value);
    return {digits, end.ptr};
}

// The molecule with a new control deck; coordinates written so they read
// back to the same doubles.
std::string deck_for(const Molecule& molecule, int run_mode, int site, const char* group) {
    std::string deck = std::to_string(atom_count(molecule)) + "\nmolecule\n";
    for (std::int32_t i = 1; i <= atom_count(molecule); ++i) {
        const Vec3 at = position(molecule, i);
        deck += std::string(text(symbol(molecule, i))) + " " + exact(at.x) + " " + exact(at.y) + " " +
                exact(at.z) + "\n";
    }
    const std::string removal = run_mode == 0 ? "0" : std::to_string(site);
    return deck + "run mode\n" + std::to_string(run_mode) + "\n\nsite\n" + std::to_string(site) +
           "\n\nremoval\n" + removal + "\n\ngroup\n" + group + "\n\nfiles\njob.com\njob.chk\n4\n1\n";
}

struct Written {
    testing::Built job;
    std::vector<std::size_t> placed;  // rows of the job (0-based) the run placed or moved
};

// Placed: the rows after the molecule's; moved: molecule rows that differ
// from the input (a replacement removes a hydrogen and moves none).
Written placed_rows(const Molecule& molecule, int run_mode, const testing::Built& job) {
    Written written{job, {}};
    const std::size_t molecule_rows = static_cast<std::size_t>(atom_count(molecule)) - (run_mode == 0 ? 0 : 1);
    for (std::size_t row = molecule_rows; row < job.atoms.size(); ++row) written.placed.push_back(row);
    if (run_mode != 0) return written;
    for (std::size_t row = 0; row < molecule_rows; ++row) {
        if (length(job.atoms[row].at - position(molecule, static_cast<std::int32_t>(row + 1))) > 1e-6) {
            written.placed.push_back(row);
        }
    }
    return written;
}

TEST(GeometryGuards, NoWrittenJobHasAPlacedAtomOnAnother) {
    int files = 0;
    for (const auto& path : molecule_decks()) {
        LineSource lines = lines_from_text(testing::read_text_file(path.string()));
        auto read = read_input(lines);
        if (std::holds_alternative<Error>(read)) continue;  // decks about unreadable input hold no molecule
        Molecule molecule = std::move(std::get<Input>(read).molecule);
        if (atom_count(molecule) < 1 || atom_count(molecule) > 200) continue;
        for (int site = 1; site <= atom_count(molecule); ++site) {
            for (const char* group : {"H", "Li", "BH3", "BF3"}) {
                for (const int run_mode : {0, 2}) {
                    for (const bool bare_sites : {false, true}) {
                        // The geometry a run would write: not refused, with the job file's width check.
                        const testing::Built built = testing::build_deck(deck_for(molecule, run_mode, site, group),
                                                                         bare_sites, default_program().position_fits);
                        if (built.refusal) continue;
                        ++files;
                        const Written w = placed_rows(molecule, run_mode, built);
                        for (const std::size_t p : w.placed) {
                            for (std::size_t other = 0; other < w.job.atoms.size(); ++other) {
                                if (other == p) continue;
                                // 1e-6: the job file rounds each coordinate to 7 decimals.
                                EXPECT_GE(length(w.job.atoms[p].at - w.job.atoms[other].at), 0.5 - 1e-6)
                                    << path.filename() << " site " << site << " " << group << " run mode "
                                    << run_mode << (bare_sites ? " bare sites" : "") << ": rows " << p + 1
                                    << " and " << other + 1;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(files, 500);  // the property was tested, not skipped
}

}  // namespace geometry_guards_test
}  // namespace adductprep
