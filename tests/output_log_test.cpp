// The Gaussian output reader on real output files (Gaussian 03, 09 and 16)
// and on multi-job and cut-off files built from them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "qm/gaussian/output_log.hpp"

namespace adductprep {
namespace {

std::string log_folder() { return std::string(ADDUCTPREP_SOURCE_DIR) + "/../shared/gaussian-logs/"; }

std::string real_log(const std::string& name) {
    std::ifstream in(log_folder() + name, std::ios::binary);
    if (!in) ADD_FAILURE() << "missing " << log_folder() << name
                           << ": the real Gaussian outputs live in shared/gaussian-logs beside the sources";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RealLog {
    const char* file;
    double energy;  // the last SCF Done value, read off the file by eye
    long line;      // its line (grep -n 'SCF Done')
};

TEST(OutputLog, ReadsTheLastEnergyOfEachRealFile) {
    const RealLog cases[] = {
        {"CDA-BH3.log", -26.3723828175, 279},
        {"CDA-CO.log", -112.737784595, 274},
        {"CDA-BH3CO-sp.log", -139.142410953, 2251},
        {"basicGaussian16-water_hf_solvent_pcm.log", -74.9663496977, 348},
        {"basicGaussian16-water_hf_solvent_smd.log", -74.9673020784, 353},
        {"basicGaussian16-dvb_gopt.out", -382.308266602, 2785},  // fifth and last step
    };
    for (const RealLog& c : cases) {
        SCOPED_TRACE(c.file);
        const OutputLog log = read_output_log(real_log(c.file));
        ASSERT_EQ(log.jobs.size(), 1u);
        EXPECT_FALSE(log.problem);
        EXPECT_EQ(log.jobs[0].end, JobEnd::normal);
        ASSERT_TRUE(log.jobs[0].scf_energy);
        EXPECT_EQ(*log.jobs[0].scf_energy, c.energy);
        EXPECT_EQ(log.jobs[0].scf_line, c.line);
        EXPECT_FALSE(all_jobs_finished(log, 3));
        EXPECT_TRUE(all_jobs_finished(log, 1));
    }
}

TEST(OutputLog, Gaussian09OptimisationEndsOnItsLastStep) {
    const std::string text = real_log("basicGaussian09-dvb_gopt.out");
    const std::size_t last = text.rfind("SCF Done:");
    const OutputLog log = read_output_log(text);
    ASSERT_EQ(log.jobs.size(), 1u);
    ASSERT_TRUE(log.jobs[0].scf_energy);
    const double expected = std::stod(text.substr(text.find("= ", last) + 2, 20));
    EXPECT_EQ(*log.jobs[0].scf_energy, expected);
    EXPECT_LT(*log.jobs[0].scf_energy, -382.3);
}

TEST(OutputLog, ACopyCutHalfWayIsNotFinished) {
    const std::string text = real_log("CDA-BH3CO-sp.log");
    const OutputLog log = read_output_log(text.substr(0, text.size() / 2));
    ASSERT_EQ(log.jobs.size(), 1u);
    EXPECT_EQ(log.jobs[0].end, JobEnd::unfinished);
    EXPECT_FALSE(all_jobs_finished(log, 1));
}

// Three real outputs in turn, as Gaussian writes a three-job file: each job
// keeps its own energy, and the line numbers count from the joined file.
TEST(OutputLog, ThreeJoinedOutputsAreThreeJobs) {
    const std::string co = real_log("CDA-CO.log");
    const std::string bh3 = real_log("CDA-BH3.log");
    const std::string adduct = real_log("CDA-BH3CO-sp.log");
    const OutputLog log = read_output_log(co + bh3 + adduct);
    ASSERT_EQ(log.jobs.size(), 3u);
    EXPECT_TRUE(all_jobs_finished(log, 3));
    EXPECT_EQ(*log.jobs[0].scf_energy, -112.737784595);
    EXPECT_EQ(*log.jobs[1].scf_energy, -26.3723828175);
    EXPECT_EQ(*log.jobs[2].scf_energy, -139.142410953);
    EXPECT_EQ(log.jobs[1].scf_line, 836 + 279);
    EXPECT_EQ(log.jobs[2].scf_line, 836 + 645 + 2251);

    // Killed during the third job: two finished, the third not.
    const OutputLog killed = read_output_log(co + bh3 + adduct.substr(0, adduct.size() / 3));
    ASSERT_EQ(killed.jobs.size(), 3u);
    EXPECT_EQ(killed.jobs[1].end, JobEnd::normal);
    EXPECT_EQ(killed.jobs[2].end, JobEnd::unfinished);
    EXPECT_FALSE(all_jobs_finished(killed, 3));

    // Killed right after the second job ended: only two jobs.
    EXPECT_EQ(read_output_log(co + bh3).jobs.size(), 2u);
    EXPECT_FALSE(all_jobs_finished(read_output_log(co + bh3), 3));
}

TEST(OutputLog, ErrorTerminationFailsTheJobAndEndsTheFile) {
    const std::string co = real_log("CDA-CO.log");
    const std::string broken = co.substr(0, co.find(" Normal termination")) +
                               " Error termination request processed by link 9999.\n"
                               " Error termination via Lnk1e in /g16/l9999.exe at Mon Jun 26.\n"
                               " Job cpu time:  0 days  0 hours  0 minutes  1.0 seconds.\n";
    const OutputLog log = read_output_log(co + broken);
    ASSERT_EQ(log.jobs.size(), 2u);
    EXPECT_EQ(log.jobs[0].end, JobEnd::normal);
    EXPECT_EQ(log.jobs[1].end, JobEnd::failed);
    EXPECT_FALSE(all_jobs_finished(log, 2));
}

TEST(OutputLog, AnEnergyThatDoesNotParseIsReportedWithItsLine) {
    const char* bad_lines[] = {
        " SCF Done:  E(RHF) =  ************     A.U. after    4 cycles\n",
        " SCF Done:  E(RHF) =  -26.37x3     A.U. after    4 cycles\n",
        " SCF Done:  E(RHF) =\n",
        " SCF Done:  E(RHF) =  nan     A.U. after    4 cycles\n",
    };
    for (const char* bad : bad_lines) {
        SCOPED_TRACE(bad);
        const OutputLog log = read_output_log(std::string(" Entering Link 1\n\n") + bad +
                                              " Normal termination of Gaussian 16 at Mon.\n");
        ASSERT_TRUE(log.problem);
        EXPECT_EQ(log.problem->line, 3);
        EXPECT_FALSE(log.jobs.at(0).scf_energy);
        EXPECT_FALSE(all_jobs_finished(log, 1));
    }
}

TEST(OutputLog, CarriageReturnLineEndsAndEmptyText) {
    const OutputLog log = read_output_log(
        " SCF Done:  E(UB3LYP) =  -1.5     A.U. after    4 cycles\r\n Normal termination of Gaussian 09\r\n\r\n");
    ASSERT_EQ(log.jobs.size(), 1u);
    EXPECT_EQ(*log.jobs[0].scf_energy, -1.5);
    EXPECT_EQ(log.jobs[0].end, JobEnd::normal);
    EXPECT_TRUE(read_output_log("").jobs.empty());
    EXPECT_FALSE(all_jobs_finished(read_output_log(""), 3));
}

}  // namespace
}  // namespace adductprep
