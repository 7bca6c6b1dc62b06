/*
 * Tests for reading the atoms of a job file's first job. read_job_geometry returns either a
 * JobGeometry of symbols and positions or an Error carrying a line number and a reason. The helper
 * read_ok unwraps the result, and each test then checks the symbols, the coordinates or the
 * reported error.
 */
#include "qm/gaussian/job_geometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace adductprep {
namespace job_geometry_test {

// The first lines of the job file scan writes for BF3 alone: planar, B-F 1.31
// Angstrom, F at 0, 120 and 240 degrees (1.31 sin 120 = 1.1344933).
constexpr std::string_view bf3_job =
    " %mem=500MB\n"
    " %nprocshared=           8\n"
    " %chk=acid_BF3.chk             \n"
    " # method1 \n"
    "  \n"
    " BF3 (isolated acid)\n"
    "  \n"
    " 0 1\n"
    "B          0.0000000         0.0000000         0.0000000\n"
    "F          1.3100000         0.0000000         0.0000000\n"
    "F         -0.6550000         1.1344933         0.0000000\n"
    "F         -0.6550000        -1.1344933         0.0000000\n"
    "  \n"
    "--Link1--\n"
    " %mem=500MB\n"
    " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
    " 1) Integral(Grid=UltraFineGrid)\n"
    "  \n"
    " * * F\n";

// An Error becomes a test failure showing its line and reason. An empty JobGeometry is then
// returned, so a later ASSERT_EQ on the size fails cleanly instead of std::get throwing.
JobGeometry read_ok(std::string_view text) {
    auto result = read_job_geometry(text);
    if (auto* problem = std::get_if<Error>(&result))
        ADD_FAILURE() << "line " << problem->line << ": " << problem->reason;
    return std::holds_alternative<JobGeometry>(result) ? std::get<JobGeometry>(result) : JobGeometry{};
}

// Only the four atoms before the first blank line count; the --Link1-- job after them, which takes
// its geometry from the checkpoint, adds none.
TEST(JobGeometry, ReadsTheFirstJobsAtomsOnly) {
    const JobGeometry g = read_ok(bf3_job);
    ASSERT_EQ(g.symbols.size(), 4u);
    EXPECT_EQ(g.symbols[0], "B");
    EXPECT_EQ(g.symbols[3], "F");
    EXPECT_DOUBLE_EQ(g.positions[1].x, 1.31);
    EXPECT_DOUBLE_EQ(g.positions[2].y, 1.1344933);
    EXPECT_DOUBLE_EQ(g.positions[3].y, -1.1344933);
    // Each B-F distance is the 1.31 the acid was built with.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(length(g.positions[k] - g.positions[0]), 1.31, 1e-7);
}

// This input has Windows line ends, a title of two lines and a comma-separated charge. Labels are
// cut to the element: "C12" gives "C" and "Cl(Fragment=1)" gives "Cl". In "3.0e-1" the z reads
// 0.3, and "+1" reads 1.0.
TEST(JobGeometry, TakesTwoLetterSymbolsLabelsCommasAndWindowsLineEnds) {
    const JobGeometry g = read_ok(
        "%chk=x.chk\r\n#p hf/3-21g\r\n\r\ntitle one\r\ntitle two\r\n\r\n1,1\r\n"
        "Li 0.0 0.0 2.0\r\nC12, 1.5, -2.5, 3.0e-1\r\nCl(Fragment=1) 0 0 +1\r\n");
    ASSERT_EQ(g.symbols.size(), 3u);
    EXPECT_EQ(g.symbols[0], "Li");
    EXPECT_EQ(g.symbols[1], "C");
    EXPECT_EQ(g.symbols[2], "Cl");
    EXPECT_DOUBLE_EQ(g.positions[1].y, -2.5);
    EXPECT_DOUBLE_EQ(g.positions[1].z, 0.3);
    EXPECT_DOUBLE_EQ(g.positions[2].z, 1.0);
}

TEST(JobGeometry, NamesTheLineOfWhatItCanNotRead) {
    const struct {
        std::string_view text;
        long line;
        std::string_view reason_part;
    } cases[] = {
        {"", 1, "before the route"},
        {"%chk=a\nC 0 0 0\n", 2, "route line"},
        {"# hf\n\ntitle\n", 3, "inside the title"},
        {"# hf\n\ntitle\n\n", 4, "before the charge"},
        {"# hf\n\ntitle\n\nzero one\nC 0 0 0\n", 5, "charge and the multiplicity"},
        {"# hf\n\nt\n\n0 1\nC 0 0 0\nC 1.0 0\n", 7, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 0 0\nC 1 2 3 4\n", 7, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 0 nan\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 1e7 0\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\n6 0 0 0\n", 6, "element symbol"},
        {"# hf\n\nt\n\n0 1\nC\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\n\n", 6, "no atom"},
    };
    for (const auto& c : cases) {
        const auto result = read_job_geometry(c.text);
        ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.text;
        const auto& problem = std::get<Error>(result);
        EXPECT_EQ(problem.line, c.line) << c.text;
        // The reason is matched by substring only, so the wording around the key phrase may
        // change.
        EXPECT_NE(problem.reason.find(c.reason_part), std::string::npos) << c.text << ": " << problem.reason;
    }
}

}  // namespace job_geometry_test
}  // namespace adductprep
