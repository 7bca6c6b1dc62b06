// NWChem 7 outputs read by the NWChem reader: cclib's regression files
// (tests/data/nwchem/, energies, charges and multiplicities as cclib reads
// them, tests/data/cclib_energies.py) and a real run of the job this
// program's writer writes (water.nw, water.out; see the README there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qm/nwchem/nwchem_job.hpp"
#include "qm/nwchem/nwchem_output.hpp"

namespace adductprep {
namespace nwchem_output_test {

std::string nwchem_file(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/data/nwchem/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

TEST(NwchemOutput, EqualsCclibOnRealOutputs) {
    struct Case {
        std::string file;
        double energy;  // cclib's last SCF energy, hartree
        int charge;
        int multiplicity;
        std::size_t atoms;
    };
    const std::vector<Case> cases{
        {"dvb_ir.out", -382.3082407346, 0, 1, 20},
        {"dvb_un_sp_ks.out", -382.0814390869, 1, 2, 20},
        // The SCF module prints no charge: it comes from the nuclei and the shells.
        {"water_mp2.out", -74.9643287681, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const OutputLog log = read_nwchem_output(nwchem_file(c.file));
        ASSERT_FALSE(log.problem);
        ASSERT_EQ(log.jobs.size(), 1u);
        const JobOutput& job = log.jobs[0];
        EXPECT_EQ(job.end, JobEnd::normal);
        ASSERT_TRUE(job.scf_energy);
        EXPECT_NEAR(*job.scf_energy, c.energy, 1e-6);
        EXPECT_EQ(job.charge, c.charge);
        EXPECT_EQ(job.multiplicity, c.multiplicity);
        EXPECT_EQ(job.atomic_numbers.size(), c.atoms);
    }
}

TEST(NwchemOutput, ReadsTheThermochemistryOfAFrequencyTask) {
    const OutputLog log = read_nwchem_output(nwchem_file("dvb_ir.out"));
    ASSERT_EQ(log.jobs.size(), 1u);
    const Thermochemistry& t = log.jobs[0].thermo;
    ASSERT_TRUE(log.jobs[0].has_thermochemistry());
    EXPECT_EQ(*t.zero_point, 0.177031);
    EXPECT_EQ(*t.thermal_energy, 0.185909);
    EXPECT_EQ(*t.thermal_enthalpy, 0.186853);
    EXPECT_EQ(*t.temperature, 298.15);
    // H - T S with S = 91.890 cal/mol-K, 627.5094740631 kcal/mol per hartree.
    EXPECT_NEAR(*t.thermal_gibbs, 0.1431930958, 1e-9);
    EXPECT_EQ(t.line, 2750);
}

TEST(NwchemOutput, ReadsTheThreeJobsOfItsWritersInput) {
    const OutputLog log = read_nwchem_output(nwchem_file("water.out"));
    const JobFileFacts facts = read_nwchem_job_file(nwchem_file("water.nw")).facts;
    ASSERT_FALSE(log.problem);
    ASSERT_EQ(log.jobs.size(), 3u);
    ASSERT_EQ(facts.methods.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(log.jobs[j].end, JobEnd::normal);
        EXPECT_EQ(log.jobs[j].method, facts.methods[j]);
        EXPECT_EQ(log.jobs[j].atomic_numbers, (std::vector<int>{8, 1, 1}));
        EXPECT_EQ(log.jobs[j].charge, 0);
        EXPECT_EQ(log.jobs[j].multiplicity, 1);
        ASSERT_TRUE(log.jobs[j].scf_energy);
    }
    EXPECT_EQ(facts.methods, (std::vector<std::string>{"hf/sto-3g", "hf/3-21g", "hf/3-21g"}));
    // cclib's last energy of each optimisation; cclib 1.6 reads no energy
    // of the COSMO task, so the third is the task's printed line.
    EXPECT_NEAR(*log.jobs[0].scf_energy, -74.9659011918, 1e-6);
    EXPECT_NEAR(*log.jobs[1].scf_energy, -75.5850568919, 1e-6);
    EXPECT_EQ(*log.jobs[2].scf_energy, -75.597290821703);
}

TEST(NwchemOutput, TellsHowTasksEnded) {
    const std::string water = nwchem_file("water.out");
    const std::size_t first_end = water.find(" Task  times");
    ASSERT_NE(first_end, std::string::npos);
    const std::string error_box =
        "\n ------------------------------------------------------------------------\n"
        " driver: task_gradient failed                                   0\n"
        " ------------------------------------------------------------------------\n"
        " ------------------------------------------------------------------------\n"
        "  current input line : \n"
        " ------------------------------------------------------------------------\n"
        " This error has not yet been assigned to a category\n";
    struct Case {
        std::string what;
        std::string output;
        std::vector<JobEnd> ends;
    };
    const std::vector<Case> cases{
        {"nothing yet", "", {}},
        {"first task running", water.substr(0, first_end), {JobEnd::unfinished}},
        {"first task failed", water.substr(0, first_end) + error_box, {JobEnd::failed}},
        {"second task failed", water.substr(0, first_end) + " Task  times  cpu: 0.1s\n Total SCF energy = -75.0\n" + error_box,
         {JobEnd::normal, JobEnd::failed}},
    };
    for (const Case& c : cases) {
        const OutputLog log = read_nwchem_output(c.output);
        ASSERT_EQ(log.jobs.size(), c.ends.size()) << c.what;
        for (std::size_t j = 0; j < c.ends.size(); ++j) EXPECT_EQ(log.jobs[j].end, c.ends[j]) << c.what << " job " << j;
    }
}

}  // namespace nwchem_output_test
}  // namespace adductprep
