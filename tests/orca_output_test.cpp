// ORCA 6 outputs (tests/data/orca/, cclib's regression files) read by the
// ORCA reader. Energies, charges and multiplicities are cclib's
// (tests/data/cclib_energies.py); the thermochemistry, which cclib 1.6 does
// not read from ORCA 6, is the output's own printed lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qm/orca/orca_job.hpp"
#include "qm/orca/orca_output.hpp"

namespace adductprep {
namespace orca_output_test {

std::string orca_file(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/data/orca/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

TEST(OrcaOutput, EqualsCclibOnRealOutputs) {
    struct Case {
        std::string file;
        double energy;  // cclib's last SCF energy, hartree
        int charge;
        int multiplicity;
        std::size_t atoms;
        std::string method;
    };
    const std::vector<Case> cases{
        {"dvb_ir.out", -382.0551071076, 0, 1, 20, "b3lyp/sto-3g"},
        {"dvb_sp_un_dft.out", -381.8319809032, 1, 2, 20, "b3lyp/sto-3g"},
        {"water_hf_solvent_cpcm.log", -74.9676725966, 0, 1, 3, "hf/sto-3g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const OutputLog log = read_orca_output(orca_file(c.file));
        ASSERT_FALSE(log.problem);
        ASSERT_EQ(log.jobs.size(), 1u);
        const JobOutput& job = log.jobs[0];
        EXPECT_EQ(job.end, JobEnd::normal);
        ASSERT_TRUE(job.scf_energy);
        EXPECT_NEAR(*job.scf_energy, c.energy, 1e-6);
        EXPECT_EQ(job.charge, c.charge);
        EXPECT_EQ(job.multiplicity, c.multiplicity);
        EXPECT_EQ(job.atomic_numbers.size(), c.atoms);
        EXPECT_EQ(job.positions.size(), c.atoms);
        EXPECT_EQ(job.method, c.method);
    }
}

TEST(OrcaOutput, ReadsTheThermochemistryOfAFrequencyJob) {
    const OutputLog log = read_orca_output(orca_file("dvb_ir.out"));
    ASSERT_EQ(log.jobs.size(), 1u);
    const Thermochemistry& t = log.jobs[0].thermo;
    ASSERT_TRUE(log.jobs[0].has_thermochemistry());
    EXPECT_EQ(*t.sum_enthalpy, -381.86823509);  // "Total Enthalpy"
    EXPECT_EQ(*t.sum_gibbs, -381.91114546);     // "Final Gibbs free energy"
    EXPECT_EQ(*t.thermal_gibbs, 0.14396165);    // "G-E(el)"
    EXPECT_EQ(*t.zero_point, 0.17701463);
    // H less the electronic energy of the same block (-382.05510711).
    EXPECT_NEAR(*t.thermal_enthalpy, 0.18687202, 1e-9);
    EXPECT_EQ(*t.temperature, 298.15);
    EXPECT_EQ(*t.pressure, 1.0);
    EXPECT_EQ(t.line, 2064);
    // Without frequencies: nothing.
    EXPECT_FALSE(read_orca_output(orca_file("water_hf_solvent_cpcm.log")).jobs[0].has_thermochemistry());
}

TEST(OrcaOutput, TellsJobsApartAndHowTheyEnded) {
    const std::string water = orca_file("water_hf_solvent_cpcm.log");
    const std::size_t end = water.find("****ORCA TERMINATED NORMALLY****");
    ASSERT_NE(end, std::string::npos);
    const std::size_t energy = water.find("FINAL SINGLE POINT ENERGY");
    const std::size_t run_start = water.find("****END OF INPUT****");
    const std::string head = water.substr(0, end);               // one job, not yet ended
    const std::string body = water.substr(run_start, end - run_start);  // a job without the echoed input
    const std::string second_job = "\n                         $$$$$$$$$$$$$$$$  JOB NUMBER  2 $$$$$$$$$$$$$$\n";
    struct Case {
        std::string what;
        std::string output;
        std::vector<JobEnd> ends;
    };
    const std::vector<Case> cases{
        {"nothing yet", "", {}},
        {"cut before its energy", water.substr(0, energy), {JobEnd::unfinished}},
        {"killed after its energy", head, {JobEnd::unfinished}},
        {"two jobs, the second running", head + second_job + body, {JobEnd::normal, JobEnd::unfinished}},
        {"two jobs, ended", head + second_job + body + water.substr(end), {JobEnd::normal, JobEnd::normal}},
        {"error termination", head + second_job + "\nORCA finished by error termination in SCF\n",
         {JobEnd::normal, JobEnd::failed}},
        {"aborting", head + "\n  aborting the run\n", {JobEnd::failed}},
        // Outputs of single jobs one after another read as their jobs in turn.
        {"three runs", water + water + water, {JobEnd::normal, JobEnd::normal, JobEnd::normal}},
    };
    for (const Case& c : cases) {
        const OutputLog log = read_orca_output(c.output);
        ASSERT_EQ(log.jobs.size(), c.ends.size()) << c.what;
        for (std::size_t j = 0; j < c.ends.size(); ++j) EXPECT_EQ(log.jobs[j].end, c.ends[j]) << c.what << " job " << j;
    }
    const OutputLog two = read_orca_output(head + second_job + body + water.substr(end));
    ASSERT_EQ(two.jobs.size(), 2u);
    EXPECT_NEAR(*two.jobs[1].scf_energy, -74.9676725966, 1e-6);
    EXPECT_EQ(two.jobs[1].atomic_numbers, (std::vector<int>{8, 1, 1}));
    EXPECT_EQ(two.jobs[1].charge, 0);
}

TEST(OrcaOutput, AnEnergyLineWithoutItsNumberIsAProblem) {
    const OutputLog log = read_orca_output("line one\nFINAL SINGLE POINT ENERGY      nan-ish\n");
    ASSERT_TRUE(log.problem);
    EXPECT_EQ(log.problem->line, 2);
}

}  // namespace orca_output_test
}  // namespace adductprep
