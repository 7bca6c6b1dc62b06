// The Gaussian output reader on real output files (Gaussian 03, 09 and 16)
// and on multi-job and cut-off files built from them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qm/gaussian/output_log.hpp"

namespace adductprep {
namespace output_log_test {

std::string log_folder() { return std::string(ADDUCTPREP_TEST_DATA) + "/data/gaussian-logs/"; }

std::string real_log(const std::string& name) {
    std::ifstream in(log_folder() + name, std::ios::binary);
    if (!in) ADD_FAILURE() << "missing " << log_folder() << name
                           << ": the real Gaussian outputs live in tests/data/gaussian-logs";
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

// What each real output says about its molecule and method, read off the
// files: the route line(s) after "#", "Charge = ... Multiplicity = ...", and
// the atomic-number column of the first orientation block.
struct RealMolecule {
    const char* file;
    const char* method;
    int charge, multiplicity;
    std::vector<int> atomic_numbers;
};

TEST(OutputLog, MoleculeChargeAndMethodOfRealFiles) {
    const std::vector<int> dvb = {6, 6, 6, 6, 6, 1, 1, 1, 6, 6, 1, 1, 1, 6, 1, 6, 1, 1, 6, 1};
    const RealMolecule cases[] = {
        {"CDA-BH3.log", "hf/6-31g*", 0, 1, {5, 1, 1, 1}},
        {"CDA-CO.log", "hf/6-31g*", 0, 1, {6, 8}},
        // Its route runs over two lines, cut inside "density".
        {"CDA-BH3CO-sp.log", "hf/6-31g*", 0, 1, {5, 1, 1, 1, 6, 8}},
        {"basicGaussian16-water_hf_solvent_pcm.log", "hf/sto-3g", 0, 1, {8, 1, 1}},
        {"basicGaussian16-dvb_ir.out", "b3lyp/sto-3g", 0, 1, dvb},
        {"basicGaussian09-dvb_ir.out", "b3lyp/sto-3g", 0, 1, dvb},
        {"basicGaussian16-dvb_gopt.out", "b3lyp/sto-3g", 0, 1, dvb},
    };
    for (const RealMolecule& c : cases) {
        SCOPED_TRACE(c.file);
        const OutputLog log = read_output_log(real_log(c.file));
        ASSERT_EQ(log.jobs.size(), 1u);
        EXPECT_FALSE(log.problem);
        EXPECT_EQ(log.jobs[0].method, c.method) << log.jobs[0].route;
        EXPECT_EQ(log.jobs[0].charge, c.charge);
        EXPECT_EQ(log.jobs[0].multiplicity, c.multiplicity);
        EXPECT_EQ(log.jobs[0].atomic_numbers, c.atomic_numbers);
    }
    const OutputLog adduct = read_output_log(real_log("CDA-BH3CO-sp.log"));
    EXPECT_EQ(adduct.jobs[0].route,
              "#p gfinput iop(6/7=3) iop(3/33=1) iop(3/36=-1) #HF/6-31G* pop=full density nosym #SP");
}

// The thermochemistry block of the two frequency runs, as printed (lines
// 2054-2061 of the Gaussian 16 file, 2055-2062 of the Gaussian 09 one), and
// the temperature line above it.
TEST(OutputLog, ThermochemistryOfTheFrequencyRuns) {
    struct Case {
        const char* file;
        double zpe, energy, enthalpy, gibbs, sum_zpe, sum_energy, sum_enthalpy, sum_gibbs, scf;
    };
    const Case cases[] = {
        {"basicGaussian16-dvb_ir.out", 0.177132, 0.186016, 0.186960, 0.143352, -382.131135, -382.122251, -382.121307,
         -382.164915, -382.308266602},
        {"basicGaussian09-dvb_ir.out", 0.177140, 0.186032, 0.186976, 0.143335, -382.131127, -382.122235, -382.121290,
         -382.164931, -382.308266580},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const OutputLog log = read_output_log(real_log(c.file));
        ASSERT_EQ(log.jobs.size(), 1u);
        const JobOutput& job = log.jobs[0];
        ASSERT_TRUE(job.has_thermochemistry());
        EXPECT_EQ(job.thermo.zero_point, c.zpe);
        EXPECT_EQ(job.thermo.thermal_energy, c.energy);
        EXPECT_EQ(job.thermo.thermal_enthalpy, c.enthalpy);
        EXPECT_EQ(job.thermo.thermal_gibbs, c.gibbs);
        EXPECT_EQ(job.thermo.sum_zero_point, c.sum_zpe);
        EXPECT_EQ(job.thermo.sum_energy, c.sum_energy);
        EXPECT_EQ(job.thermo.sum_enthalpy, c.sum_enthalpy);
        EXPECT_EQ(job.thermo.sum_gibbs, c.sum_gibbs);
        EXPECT_EQ(job.thermo.temperature, 298.15);
        EXPECT_EQ(job.thermo.pressure, 1.0);
        EXPECT_EQ(job.scf_energy, c.scf);
        // Gaussian's own sums are the SCF energy plus each correction; both
        // the correction and the sum are rounded to 6 decimals, so they agree
        // within one unit of the last.
        EXPECT_NEAR(*job.scf_energy + *job.thermo.thermal_gibbs, c.sum_gibbs, 1.0e-6);
        EXPECT_NEAR(*job.scf_energy + *job.thermo.thermal_enthalpy, c.sum_enthalpy, 1.0e-6);
    }
    EXPECT_FALSE(read_output_log(real_log("basicGaussian16-dvb_gopt.out")).jobs[0].has_thermochemistry());
}

// Reading in blocks of any size gives what reading at once gives: lines cut
// anywhere, even inside a line end "\r\n" or a mark.
TEST(OutputLog, BlocksOfAnySizeReadAlike) {
    const std::string text = real_log("CDA-CO.log") + real_log("basicGaussian16-dvb_ir.out") + real_log("CDA-BH3.log");
    const OutputLog whole = read_output_log(text);
    ASSERT_EQ(whole.jobs.size(), 3u);
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{4095}, std::size_t{65536}}) {
        SCOPED_TRACE(size);
        OutputLogReader reader;
        for (std::size_t at = 0; at < text.size(); at += size)
            read_output_block(reader, std::string_view(text).substr(at, size));
        const OutputLog log = finish_output_log(reader);
        ASSERT_EQ(log.jobs.size(), whole.jobs.size());
        for (std::size_t j = 0; j < log.jobs.size(); ++j) {
            EXPECT_EQ(log.jobs[j].scf_energy, whole.jobs[j].scf_energy);
            EXPECT_EQ(log.jobs[j].scf_line, whole.jobs[j].scf_line);
            EXPECT_EQ(log.jobs[j].route, whole.jobs[j].route);
            EXPECT_EQ(log.jobs[j].atomic_numbers, whole.jobs[j].atomic_numbers);
            EXPECT_EQ(log.jobs[j].thermo.sum_gibbs, whole.jobs[j].thermo.sum_gibbs);
            EXPECT_EQ(log.jobs[j].end, whole.jobs[j].end);
        }
    }
    EXPECT_EQ(whole.jobs[1].thermo.sum_gibbs, -382.164915);
    EXPECT_EQ(whole.jobs[2].scf_line, 836 + 2677 + 279);
}

// A line of 3 MB (a huge title, say) is passed over holding only its head;
// the lines after it still count and read.
TEST(OutputLog, AHugeLineKeepsOnlyItsHead) {
    OutputLogReader reader;
    read_output_block(reader, " title ");
    const std::string filler(1 << 20, 'x');
    for (int i = 0; i < 3; ++i) {
        read_output_block(reader, filler);
        EXPECT_LE(reader.carry.size(), output_line_head + 1);
    }
    read_output_block(reader, "\n SCF Done:  E(RHF) =  -1.25     A.U. after 1 cycles\n Normal termination of Gaussian 16\n");
    const OutputLog log = finish_output_log(reader);
    ASSERT_EQ(log.jobs.size(), 1u);
    EXPECT_EQ(log.jobs[0].scf_energy, -1.25);
    EXPECT_EQ(log.jobs[0].scf_line, 2);
    EXPECT_EQ(log.jobs[0].end, JobEnd::normal);
}

// opt freq runs as two steps in one output, each with its own normal end;
// the second opens with "Link1:  Proceeding to internal job step number  2."
// Built from the real optimisation and the real frequency run.
TEST(OutputLog, TheStepsOfACompoundRouteAreOneJob) {
    const std::string text = real_log("basicGaussian16-dvb_gopt.out") +
                             " Link1:  Proceeding to internal job step number  2.\n" +
                             real_log("basicGaussian16-dvb_ir.out");
    const OutputLog log = read_output_log(text);
    ASSERT_EQ(log.jobs.size(), 1u);
    EXPECT_EQ(log.jobs[0].end, JobEnd::normal);
    EXPECT_TRUE(log.jobs[0].has_thermochemistry());
    EXPECT_EQ(log.jobs[0].scf_energy, -382.308266602);
    EXPECT_TRUE(all_jobs_finished(log, 1));
}

TEST(OutputLog, AbsurdValuesAreProblems) {
    const char* bad_lines[] = {
        " SCF Done:  E(RHF) =  -1.0E+300     A.U. after    4 cycles\n",
        " SCF Done:  E(RHF) =  -123456789.5     A.U. after    4 cycles\n",
        " Thermal correction to Enthalpy=                  inf\n",
        " Thermal correction to Gibbs Free Energy=         1.0E+9\n",
        " Charge = x Multiplicity = 1\n",
    };
    for (const char* bad : bad_lines) {
        SCOPED_TRACE(bad);
        const OutputLog log = read_output_log(std::string(" Entering Link 1\n") + bad + " Normal termination of Gaussian 16\n");
        ASSERT_TRUE(log.problem);
        EXPECT_EQ(log.problem->line, 2);
    }
}

// A title that starts with Gaussian's own words is echoed before Gaussian's
// own charge line; the charge is that of Gaussian's line.
TEST(OutputLog, ATitleWithChargeWordsIsNotTheChargeLine) {
    const OutputLog log = read_output_log(
        " Entering Link 1\n"
        " #p b3lyp/6-31g(d)\n"
        " ---------------------------------------\n"
        " Charge = 0 Multiplicity = 1 - Li+ on O2\n"
        " ---------------------------------------\n"
        " Symbolic Z-matrix:\n"
        " Charge =  1 Multiplicity = 1\n"
        " Normal termination of Gaussian 16\n");
    ASSERT_EQ(log.jobs.size(), 1u);
    EXPECT_FALSE(log.problem);
    EXPECT_EQ(log.jobs[0].charge, 1);
    EXPECT_EQ(log.jobs[0].multiplicity, 1);
}

// A correlated method's energy is its own total, not the Hartree-Fock
// reference that "SCF Done" gives; one the reader does not take is a problem,
// never the reference passed off as its energy.
TEST(OutputLog, ACorrelatedMethodGivesItsOwnEnergyOrNone) {
    const auto job = [](const std::string& route, const std::string& lines) {
        return read_output_log(" Entering Link 1\n #p " + route + "\n ----------\n" +
                               " SCF Done:  E(RHF) =  -76.0107465149     A.U. after   10 cycles\n" + lines +
                               " Normal termination of Gaussian 16\n");
    };
    struct Case {
        std::string route, lines;
        double energy;
    };
    const Case cases[] = {
        {"mp2/6-31g(d) opt", " E2 =    -0.2012345678D+00 EUMP2 =    -0.76228901234D+02\n", -76.228901234},
        {"ump2/6-31g(d)",
         " E2 =    -0.2012345678D+00 EUMP2 =    -0.76228901234D+02\n"
         " E2 =    -0.2012345679D+00 EUMP2 =    -0.76228901240D+02\n", -76.22890124},
        {"mp4/6-31g(d)",
         " E2 =    -0.2012345678D+00 EUMP2 =    -0.76228901234D+02\n"
         " E3=       -0.10518801D-01     EUMP3=      -0.75012800924D+02\n"
         " E4(DQ)=   -0.31002157D-02        UMP4(DQ)=   -0.75015901139D+02\n"
         " E4(SDQ)=  -0.32127241D-02        UMP4(SDQ)=  -0.75016013648D+02\n"
         " E4(SDTQ)= -0.32671209D-02        UMP4(SDTQ)= -0.75016068045D+02\n", -75.016068045},
        {"ccsd(t)/6-31g(d)",
         " DE(Corr)= -0.20535815     E(CORR)=     -76.216104662     Delta=-1.00D-06\n"
         " CCSD(T)= -0.76218925389D+02\n", -76.218925389},
        {"b3lyp/6-31g(d)", " E2 =    -0.2012345678D+00 EUMP2 =    -0.76228901234D+02\n", -76.0107465149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const OutputLog log = job(c.route, c.lines);
        ASSERT_FALSE(log.problem) << log.problem->reason;
        ASSERT_EQ(log.jobs.size(), 1u);
        EXPECT_EQ(log.jobs[0].scf_energy, c.energy);
    }
    OutputLog log = job("mp2/6-31g(d)", "");
    ASSERT_TRUE(log.problem);
    EXPECT_EQ(log.problem->reason, "the route asks for mp2 but the job has no 'EUMP2' line");
    log = job("qcisd(t)/6-31g(d)", "");
    ASSERT_TRUE(log.problem);
    EXPECT_NE(log.problem->reason.find("the energy of qcisd(t) is not read"), std::string::npos) << log.problem->reason;
}

TEST(OutputLog, MethodOfARoute) {
    const std::pair<const char*, const char*> cases[] = {
        {"# method1 ", "method1"},
        {"# guess=read geom=allcheck B3LYP/6-31+G(d) opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) "
         "Integral(Grid=UltraFineGrid)", "b3lyp/6-31+g(d)"},
        {"# guess=read geom=allcheck M062X/6-311+G(d,p) scrf=(smd,solvent=thf,dovacuum)", "m062x/6-311+g(d,p)"},
        {"#p gfinput iop(6/7=3) pop=full nosym density #HF/6-31G* #SP", "hf/6-31g*"},
        // Parentheses of a method closed before its basis; an option cut at a '/' is none.
        {"#p CCSD(T)/6-31G(d) iop(6/7=3)", "ccsd(t)/6-31g(d)"},
        {"#p iop(6/7=3) MP4(SDQ)/6-31G", "mp4(sdq)/6-31g"},
        {"#P Opt Freq PM6", "pm6"},
        {"# opt=(modredun,calcfc) freq AM1", "am1"},
        {"#n sp", ""},
    };
    for (const auto& [route, method] : cases) EXPECT_EQ(method_of_route(route), method) << route;
}

TEST(OutputLog, ElementSymbols) {
    const std::pair<const char*, int> cases[] = {{"C", 6}, {"Cl", 17}, {"CL", 17}, {"cl", 17}, {"C1", 6},
                                                 {"H", 1}, {"Og", 118}, {"Xx", 0}, {"1", 0}, {"", 0}};
    for (const auto& [symbol, z] : cases) EXPECT_EQ(atomic_number_of_symbol(symbol), z) << symbol;
    EXPECT_EQ(symbol_of_atomic_number(5), "B");
    EXPECT_EQ(symbol_of_atomic_number(0), "?");
    EXPECT_EQ(symbol_of_atomic_number(119), "?");
}

}  // namespace output_log_test
}  // namespace adductprep

namespace adductprep {
namespace output_log_test {

// Only Gaussian's own end-of-job lines count: one blank, then the words at
// the start of the line. A title Gaussian echoes, or the words inside some
// other line, leave the job running.
TEST(OutputLog, EndOfJobMarkersAreMatchedByTheirWholeLineShape) {
    const struct {
        const char* line;
        JobEnd end;
    } cases[] = {
        {" Normal termination of Gaussian 16 at Mon Jun 26 08:51:55 2023.", JobEnd::normal},
        {" Normal termination of Gaussian 09", JobEnd::normal},
        {" Normal termination of Gaussian 03 at Thu Jan 26 17:17:22 2006.\r", JobEnd::normal},
        {" Error termination via Lnk1e in /g16/l502.exe at Thu Jan 26 2006.", JobEnd::failed},
        {" Error termination request processed by link 9999.", JobEnd::failed},
        {" Error termination", JobEnd::failed},
        {" water: Normal termination of Gaussian - free molecule", JobEnd::unfinished},
        {" Normal termination of Gaussian - free molecule", JobEnd::unfinished},
        {"Normal termination of Gaussian 16 at Mon.", JobEnd::unfinished},
        {"  Normal termination of Gaussian 16 at Mon.", JobEnd::unfinished},
        {" Normal termination of Gaussians 16", JobEnd::unfinished},
        {" Normal termination of Gaussian 16, really", JobEnd::unfinished},
        {" x Error termination - base", JobEnd::unfinished},
        {" Error terminations", JobEnd::unfinished},
        {"  Error termination via Lnk1e", JobEnd::unfinished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(end_mark_of(c.line), c.end);
    }
    // In a whole log: a title line holding the words neither ends nor fails
    // the first job, so the three jobs keep their own energies.
    const std::string log_text =
        " ---------\n water Normal termination of Gaussian - free molecule\n ---------\n"
        " also Error termination in a title\n"
        " SCF Done:  E(RHF) =  -1.5     A.U. after    4 cycles\n"
        " Normal termination of Gaussian 16 at Mon.\n"
        " SCF Done:  E(RHF) =  -2.5     A.U. after    4 cycles\n"
        " Normal termination of Gaussian 16 at Mon.\n";
    const OutputLog log = read_output_log(log_text);
    ASSERT_EQ(log.jobs.size(), 2u);
    EXPECT_EQ(*log.jobs[0].scf_energy, -1.5);
    EXPECT_EQ(*log.jobs[1].scf_energy, -2.5);
    EXPECT_TRUE(all_jobs_finished(log, 2));
}

}  // namespace output_log_test
}  // namespace adductprep
