// Judging a relaxed geometry against its start, the job's atom order both
// ways, and a relaxation whose program fails. (The real xtb is driven by
// tests/xtb/.)
#include <gtest/gtest.h>
#include <unistd.h>

#include "chem/build.hpp"
#include "chemistry_support.hpp"
#include "workflow/relaxation.hpp"

#include <filesystem>
#include <fstream>

#include "qm/programs.hpp"

namespace adductprep {
namespace relaxation_test {

using testing::molecule_of;
constexpr auto add = testing::adduct_request;

// Methanol, H+ on O2: O-H+ built at 0.96 A.
Outcome protonated_methanol() {
    Molecule methanol = molecule_of({{"C", {-0.047, 0.665, 0}},
                                     {"O", {-0.047, -0.758, 0}},
                                     {"H", {-1.086, 0.984, 0}},
                                     {"H", {0.437, 1.072, 0.889}},
                                     {"H", {0.437, 1.072, -0.889}},
                                     {"H", {0.866, -1.053, 0}}});
    Outcome built = build_geometry(methanol, add(2, Group::H));
    EXPECT_FALSE(refused(built));
    return built;
}

TEST(Relaxation, JobAtomsLeaveOutTheRemovedHydrogenAndComeBackInPlace) {
    Molecule water = molecule_of({{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}});
    Request replace = add(1, Group::Li);
    replace.run_mode = 2;
    replace.removal_atom = 1;
    const Outcome built = build_geometry(water, replace);
    ASSERT_FALSE(refused(built));
    ASSERT_NE(built.removed_hydrogen, 0);
    const std::vector<XtbAtom> atoms = job_atoms(built);
    ASSERT_EQ(atoms.size(), 3u);  // O, the kept H, Li
    EXPECT_EQ(atoms[0].symbol, "O");
    EXPECT_EQ(atoms[1].symbol, "H");
    EXPECT_EQ(atoms[2].symbol, "Li");
    const Outcome moved = with_positions(built, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const std::vector<XtbAtom> back = job_atoms(moved);
    EXPECT_EQ(back[0].position.x, 1);
    EXPECT_EQ(back[1].position.y, 5);
    EXPECT_EQ(back[2].position.z, 9);
    // The removed hydrogen keeps its place in the molecule, unwritten.
    const auto removed = static_cast<std::size_t>(built.removed_hydrogen - 1);
    EXPECT_EQ(moved.molecule.positions[removed].y, built.molecule.positions[removed].y);
}

TEST(Relaxation, AnAcidThatStaysIsNotMoved) {
    const Outcome start = protonated_methanol();
    Outcome relaxed = start;
    // Lengthened to 0.98 A along its bond: a normal relaxation.
    const Vec3 o = position(start.molecule, 2);
    relaxed.added[0].position = o + unit(start.added[0].position - o) * 0.98;
    const Judgement judgement = judge_relaxed(start, relaxed);
    EXPECT_FALSE(judgement.moved) << judgement.message;
    EXPECT_NEAR(*judgement.bond_length, 0.98, 1e-12);
    EXPECT_EQ(judgement.message, "");
}

TEST(Relaxation, AnAcidThatLeavesItsSiteIsMoved) {
    const Outcome start = protonated_methanol();
    const Vec3 o = position(start.molecule, 2);
    const Vec3 c = position(start.molecule, 1);
    struct Case {
        Vec3 proton;
        const char* message;
    };
    // 1.3 x 0.96 = 1.248 A is the farthest the proton may go; a proton
    // halfway between C1 and O2 is 0.7115 A from both, and nearer C1 at 0.6 A from it.
    const Vec3 along = unit(start.added[0].position - o);
    const Case cases[] = {
        {o + along * 1.25, "H ended 1.250 A from its site O2, more than 1.3 x the built 0.960"},
        {c + unit(o - c) * 0.6, "H ended nearer C1 (0.600 A) than its site O2 (0.823 A)"},
    };
    for (const Case& k : cases) {
        Outcome relaxed = start;
        relaxed.added[0].position = k.proton;
        const Judgement judgement = judge_relaxed(start, relaxed);
        EXPECT_TRUE(judgement.moved);
        EXPECT_EQ(judgement.message, k.message);
    }
    // Just inside the limit: not moved.
    Outcome relaxed = start;
    relaxed.added[0].position = o + along * 1.247;
    EXPECT_FALSE(judge_relaxed(start, relaxed).moved);
}

TEST(Relaxation, ABrokenOrNewBondOfTheMoleculeIsMoved) {
    const Outcome start = protonated_methanol();
    Outcome relaxed = start;
    // C-O pulled to 1.9 A (the C-O limit is 1.52): CH3+ and water.
    relaxed.molecule.positions[0] = position(start.molecule, 2) + Vec3{0, 1.9, 0};
    const Judgement judgement = judge_relaxed(start, relaxed);
    EXPECT_TRUE(judgement.moved);
    EXPECT_NE(judgement.message.find("bonds changed: C1-O2 broken"), std::string::npos) << judgement.message;
}

TEST(Relaxation, AProgramThatFailsGivesAFailedRowWithTheBuiltGeometry) {
    const Outcome built = protonated_methanol();
    RelaxSettings settings;
    settings.program = "/bin/false";
    settings.scratch_parent = ::testing::TempDir();
    if (!settings.scratch_parent.empty() && settings.scratch_parent.back() == '/') settings.scratch_parent.pop_back();
    settings.jobs = 2;
    const std::vector<Relaxation> results = relax_all({built, built, built}, settings);
    ASSERT_EQ(results.size(), 3u);
    for (const Relaxation& r : results) {
        EXPECT_EQ(r.status, RelaxStatus::failed);
        EXPECT_EQ(r.message, "xtb exited with status 1");
        EXPECT_FALSE(r.energy);
        EXPECT_EQ(r.geometry.added[0].position.x, built.added[0].position.x);  // not nudged
    }
}


// A stand-in for xtb that echoes its input geometry with the coordinates
// `x y z` (awk expressions over the input's $2 $3 $4) and reports `energy`.
std::string stand_in_xtb(const std::string& folder, const std::string& energy, const std::string& xyz) {
    const std::string path = folder + "/xtb";
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "awk 'NR<=2{print;next}{print $1, " << xyz << "}' start.xyz > xtbopt.xyz\n"
           << "echo '          | TOTAL ENERGY              " << energy << " Eh   |'\n"
           << "echo ' * finished run on 2024/01/01 at 00:00:00.000'\n";
    script.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// A folder of this test's own under the temporary folder: the same test of
// another build may run at the same time on the machine.
std::filesystem::path numbers_folder() {
    return std::filesystem::path(::testing::TempDir()) / ("relax-numbers-" + std::to_string(::getpid()));
}

std::size_t entries_in(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// A number no molecule can have, from a broken or stand-in program, never
// reaches a job file or the cache: the row fails and says why.
TEST(Relaxation, ANumberThatIsNoEnergyOrPositionFailsTheRowAndIsNotKept) {
    const Outcome built = protonated_methanol();
    struct Case {
        std::string energy, xyz, reason;
    };
    const std::vector<Case> cases = {
        {"nan", "$2, $3, $4", "xtb's total energy nan Eh is not a finite number"},
        {"-inf", "$2, $3, $4", "xtb's total energy -inf Eh is not a finite number"},
        {"1e308", "$2, $3, $4", "xtb's total energy 1e+308 Eh is beyond any molecule's"},
        {"-11.5", "\"nan\", $3, $4", "xtbopt.xyz: line 3 has a coordinate that is not a finite number"},
        {"-11.5", "$2 + 1e7, $3, $4", "xtb's geometry puts atom 1 (C) beyond what the job file can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy + " / " + c.xyz);
        const std::filesystem::path folder = numbers_folder();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "cache");
        RelaxSettings settings;
        settings.program = stand_in_xtb(folder.string(), c.energy, c.xyz);
        settings.scratch_parent = folder.string();
        settings.cache_folder = (folder / "cache").string();
        settings.position_fits = default_program().position_fits;
        const std::vector<Relaxation> results = relax_all({built}, settings);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].status, RelaxStatus::failed);
        EXPECT_EQ(results[0].message, c.reason);
        EXPECT_FALSE(results[0].energy);
        EXPECT_EQ(entries_in(settings.cache_folder), 0u);
        std::filesystem::remove_all(folder);
    }
    // The same stand-in with sound numbers converges and is kept.
    const std::filesystem::path folder = numbers_folder();
    std::filesystem::create_directories(folder / "cache");
    RelaxSettings settings;
    settings.program = stand_in_xtb(folder.string(), "-11.5", "$2, $3, $4");
    settings.scratch_parent = folder.string();
    settings.cache_folder = (folder / "cache").string();
    settings.position_fits = default_program().position_fits;
    const std::vector<Relaxation> results = relax_all({built}, settings);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0].status, RelaxStatus::failed);
    EXPECT_EQ(results[0].energy, std::optional<double>(-11.5));
    EXPECT_EQ(entries_in(settings.cache_folder), 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace relaxation_test
}  // namespace adductprep
