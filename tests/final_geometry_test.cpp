// The final geometry each program's reader takes from a real output (the
// job its plan names, JobOutput::positions): what scan --start-from starts
// the next scan's jobs from. The expected atoms and coordinates are read
// apart from this program, by cclib or by the printed blocks
// (tests/data/cclib_geometries.py, its output in final_geometries.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qm/programs.hpp"

namespace adductprep {
namespace final_geometry_test {

std::string data_file(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

struct Expected {
    std::string file;
    std::size_t job = 0;
    std::vector<int> atomic_numbers;
    std::vector<Vec3> positions;
};

std::vector<Expected> expected_geometries() {
    std::istringstream in(data_file("final_geometries.txt"));
    std::vector<Expected> cases;
    std::string word;
    while (in >> word) {
        EXPECT_EQ(word, "case");
        Expected& e = cases.emplace_back();
        std::size_t atoms = 0;
        in >> e.file >> e.job >> atoms;
        for (std::size_t a = 0; a < atoms; ++a) {
            int z = 0;
            Vec3 p;
            in >> z >> p.x >> p.y >> p.z;
            e.atomic_numbers.push_back(z);
            e.positions.push_back(p);
        }
    }
    return cases;
}

// The program whose outputs a folder of tests/data holds.
const Program& program_of_file(const std::string& file) {
    const std::string folder = file.substr(0, file.find('/'));
    return *program_named(folder == "gaussian-logs" ? "gaussian" : folder);
}

void expect_geometry(const JobOutput& job, const Expected& e, const std::string& what) {
    ASSERT_EQ(job.positions.size(), e.positions.size()) << what;
    EXPECT_EQ(job.atomic_numbers, e.atomic_numbers) << what;
    // Both sides read the same printed digits.
    for (std::size_t a = 0; a < e.positions.size(); ++a) {
        EXPECT_NEAR(job.positions[a].x, e.positions[a].x, 1e-12) << what << " atom " << a + 1;
        EXPECT_NEAR(job.positions[a].y, e.positions[a].y, 1e-12) << what << " atom " << a + 1;
        EXPECT_NEAR(job.positions[a].z, e.positions[a].z, 1e-12) << what << " atom " << a + 1;
    }
}

TEST(FinalGeometry, EachProgramsReaderOnRealOutputs) {
    const std::vector<Expected> cases = expected_geometries();
    ASSERT_EQ(cases.size(), 8u);
    for (const Expected& e : cases) {
        const Program& program = program_of_file(e.file);
        const OutputLog log = program.read_output(data_file(e.file));
        ASSERT_FALSE(log.problem) << e.file;
        ASSERT_GT(log.jobs.size(), e.job) << e.file;
        expect_geometry(log.jobs[e.job], e, e.file);
    }
}

// NWChem's three-task output of its own job file: the plan's job is the
// constrained re-optimisation, whose last geometry differs from the first
// task's (which ended elsewhere before the bonds were held).
TEST(FinalGeometry, TheJobThePlanNamesInAThreeJobOutput) {
    for (const Expected& e : expected_geometries()) {
        if (e.file != "nwchem/water.out") continue;
        EXPECT_EQ(e.job, nwchem_program.plan.final_geometry);
        const OutputLog log = nwchem_program.read_output(data_file(e.file));
        ASSERT_EQ(log.jobs.size(), 3u);
        expect_geometry(log.jobs[nwchem_program.plan.final_geometry], e, e.file);
    }
    // Gaussian's and ORCA's: an optimisation between two single points, as
    // a three-job output holds them; the middle one's last geometry, not the
    // first orientation it started from nor the third job's.
    for (const auto& [program, optimisation, single_point] :
         {std::tuple{&gaussian_program, "gaussian-logs/basicGaussian16-dvb_gopt.out",
                     "gaussian-logs/basicGaussian16-water_hf_solvent_pcm.log"},
          std::tuple{&orca_program, "orca/dvb_gopt.out", "orca/water_hf_solvent_cpcm.log"}}) {
        const std::string water = data_file(single_point);
        const OutputLog log = program->read_output(water + data_file(optimisation) + water);
        ASSERT_EQ(log.jobs.size(), 3u) << optimisation;
        ASSERT_EQ(program->plan.final_geometry, 1u);
        for (const Expected& e : expected_geometries())
            if (e.file == optimisation) expect_geometry(log.jobs[1], e, std::string(optimisation) + " as job 2");
        EXPECT_EQ(log.jobs[2].positions.size(), 3u);
    }
}

// Gaussian's first orientation block still gives the atoms and the
// starting geometry that job 1 is checked against; the last, the final one.
TEST(FinalGeometry, GaussianKeepsTheFirstOrientationAsTheStart) {
    const OutputLog log = gaussian_program.read_output(data_file("gaussian-logs/basicGaussian16-dvb_gopt.out"));
    ASSERT_EQ(log.jobs.size(), 1u);
    const JobOutput& job = log.jobs[0];
    ASSERT_EQ(job.input_positions.size(), 20u);
    ASSERT_EQ(job.positions.size(), 20u);
    // Atom 2 of the file's first "Input orientation:" block (a Z-matrix
    // start: atom 1 at the origin, atom 2 on the z axis).
    EXPECT_DOUBLE_EQ(job.input_positions[1].z, 1.391558);
    EXPECT_DOUBLE_EQ(job.input_positions[1].x, 0.0);
    EXPECT_NE(job.positions[1].x, 0.0);
}

}  // namespace final_geometry_test
}  // namespace adductprep
