// Every registered program's reader reads what a run of its writer's job
// gives: the jobs it expects, each ended normally with an energy, and the
// atoms, charge and multiplicity of the job file it was written from.
// (Gaussian's and xtb's own readers and writers have their own tests.)
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "chemistry_support.hpp"
#include "qm/programs.hpp"
#include "qm/xtb/xtb_output.hpp"

namespace adductprep {
namespace programs_test {

std::string data_file(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// Water, neutral singlet, at the geometry of both test outputs' inputs.
Outcome water() {
    Outcome geometry;
    geometry.molecule =
        testing::molecule_of({{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}});
    return geometry;
}

// The programs whose writers translate METHOD/BASIS get real methods (the
// NWChem test output ran them); Gaussian and xtb keep the placeholder words.
JobSettings settings(const Program& program) {
    JobSettings s;
    s.processor_count = 1;
    s.solvent_model = 1;
    s.job_name = "water";
    s.title = "water";
    if (program.name == "orca" || program.name == "nwchem") {
        s.method1 = "HF/STO-3G";
        s.method2 = "HF/3-21G";
    }
    return s;
}

std::string job_text(const Program& program) {
    Sink sink;  // no descriptor: everything stays in `text`
    program.write_job(sink, water(), settings(program));
    return sink.text;
}

struct RealRun {
    std::string_view program;
    std::string output;          // what a run of the job gives
    std::vector<double> energy;  // of each job, as the output prints it
};

// Gaussian: the real output of an HF/STO-3G water job in PCM solvent, once
// for each of the three jobs of the file (each job of a file holds the same
// molecule, its outputs follow one another in one file). Every other
// program: tests/data/<name>/water.out, the real output of the job file its
// writer writes for this water, and water.energy, the energy it prints - one
// line for every job, or one line per job (see tests/data/xtb/README.md).
std::vector<RealRun> real_runs() {
    std::vector<RealRun> runs{
        {"gaussian", repeated(data_file("gaussian-logs/basicGaussian16-water_hf_solvent_pcm.log"), 3),
         {-74.9663496977, -74.9663496977, -74.9663496977}},
    };
    for (const Program* program : programs) {
        if (program->name == "gaussian") continue;
        const std::string folder(program->name);
        const std::string energy = data_file(folder + "/water.energy");
        std::vector<double> values;
        for (const char* at = energy.data(); at < energy.data() + energy.size();) {
            double value = 0;
            const auto [end, error] = std::from_chars(at, energy.data() + energy.size(), value);
            EXPECT_TRUE(error == std::errc{} && (end == energy.data() + energy.size() || *end == '\n')) << energy;
            if (error != std::errc{}) break;
            values.push_back(value);
            at = end + 1;
        }
        runs.push_back({program->name, data_file(folder + "/water.out"), values});
    }
    return runs;
}

TEST(Programs, EachReaderReadsTheOutputOfItsWritersJob) {
    const std::vector<RealRun> runs = real_runs();
    for (const Program* program : programs) {
        SCOPED_TRACE(program->name);
        const auto run = std::find_if(runs.begin(), runs.end(), [&](const RealRun& r) { return r.program == program->name; });
        ASSERT_NE(run, runs.end()) << "a registered program without a real output to read";

        const std::string job = job_text(*program);
        const JobFileFacts facts = program->read_job_file(job).facts;
        ASSERT_EQ(facts.symbols.size(), 3u);

        const OutputLog log = program->read_output(run->output);
        ASSERT_FALSE(log.problem) << log.problem->line << ": " << log.problem->reason;
        ASSERT_EQ(log.jobs.size(), program->plan.job_count);
        EXPECT_TRUE(all_jobs_finished(log, program->plan.job_count));
        std::vector<double> energies = run->energy;
        if (energies.size() == 1) energies.resize(program->plan.job_count, energies[0]);
        ASSERT_EQ(energies.size(), program->plan.job_count);
        for (std::size_t j = 0; j < log.jobs.size(); ++j) {
            const JobOutput& out = log.jobs[j];
            ASSERT_TRUE(out.scf_energy);
            EXPECT_EQ(*out.scf_energy, energies[j]);
            EXPECT_EQ(out.atomic_numbers, (std::vector<int>{8, 1, 1}));
            std::vector<int> written;
            for (const std::string& symbol : facts.symbols) written.push_back(atomic_number_of_symbol(symbol));
            EXPECT_EQ(out.atomic_numbers, written);
            EXPECT_EQ(out.charge, facts.charge);
            EXPECT_EQ(out.multiplicity, facts.multiplicity);
            EXPECT_EQ(facts.charge, 0);
            EXPECT_EQ(facts.multiplicity, 1);
        }
    }
}

TEST(Programs, EachJobFileGivesBackItsGeometryAndProcessors) {
    const Outcome geometry = water();
    for (const Program* program : programs) {
        SCOPED_TRACE(program->name);
        const std::string job = job_text(*program);
        auto read = program->read_job_file(job).geometry;
        ASSERT_TRUE(std::holds_alternative<JobGeometry>(read)) << std::get<Error>(read).reason;
        const JobGeometry& back = std::get<JobGeometry>(read);
        ASSERT_EQ(back.positions.size(), 3u);
        const std::vector<std::string> symbols{"O", "H", "H"};
        EXPECT_EQ(back.symbols, symbols);
        // Both files hold these coordinates exactly (Gaussian's field has 7 decimals).
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back.positions[i].x, geometry.molecule.positions[i].x) << i;
            EXPECT_EQ(back.positions[i].y, geometry.molecule.positions[i].y) << i;
            EXPECT_EQ(back.positions[i].z, geometry.molecule.positions[i].z) << i;
        }
        auto resources = program->read_job_file(job).resources;
        ASSERT_TRUE(std::holds_alternative<JobResources>(resources));
        EXPECT_EQ(std::get<JobResources>(resources).cpus, 1);
        EXPECT_TRUE(program->position_fits({1e3, -1e3, 0.5}));
        EXPECT_FALSE(program->position_fits({std::numeric_limits<double>::infinity(), 0, 0}));
    }
}

TEST(Programs, NWChemWritesTheJobFileTheTestOutputCameFrom) {
    const auto found = std::find_if(programs.begin(), programs.end(), [](const Program* p) { return p->name == "nwchem"; });
    ASSERT_NE(found, programs.end());
    EXPECT_EQ(job_text(**found), data_file("nwchem/water.nw"));
}

TEST(Programs, TheFirstIsGaussianAndNamesAreUnique) {
    EXPECT_EQ(default_program().name, "gaussian");
    for (std::size_t i = 0; i < programs.size(); ++i)
        for (std::size_t j = i + 1; j < programs.size(); ++j) {
            EXPECT_NE(programs[i]->name, programs[j]->name);
            EXPECT_NE(programs[i]->job_extension, programs[j]->job_extension);
        }
}

// Every program is found by its name, and its plan names jobs it has: the
// energies and thermochemistry a collect asks for are never read past the
// last job of an output.
TEST(Programs, FoundByNameWithAPlanInsideTheirJobs) {
    EXPECT_EQ(program_named(""), &default_program());
    EXPECT_EQ(program_named("no such program"), nullptr);
    EXPECT_EQ(program_named("Gaussian"), nullptr);
    for (const Program* program : programs) {
        SCOPED_TRACE(program->name);
        EXPECT_EQ(program_named(program->name), program);
        const JobPlan& plan = program->plan;
        ASSERT_GT(plan.job_count, 0u);
        EXPECT_LT(plan.gas_energy, plan.job_count);
        EXPECT_LT(plan.solvent_energy, plan.job_count);
        for (const std::size_t job : plan.gas_thermochemistry) EXPECT_LT(job, plan.job_count);
        if (plan.solvent_thermochemistry) {
            EXPECT_LT(*plan.solvent_thermochemistry, plan.job_count);
        }
        EXPECT_FALSE(program->capabilities.solvent_models.empty());
        EXPECT_EQ(program->capabilities.frequencies, !plan.gas_thermochemistry.empty());
        ASSERT_NE(program->title_text, nullptr);
        // No title may carry a line end or an escape into a job file or the manifest.
        EXPECT_EQ(program->title_text("a\nb\x1b\rc"), "abc");
    }
    EXPECT_EQ(program_names().rfind(" or " + std::string(programs.back()->name)),
              program_names().size() - programs.back()->name.size() - 4);
}

const Program& xtb() {
    const auto found = std::find_if(programs.begin(), programs.end(), [](const Program* p) { return p->name == "xtb"; });
    EXPECT_NE(found, programs.end());
    return **found;
}

TEST(XtbProgram, WritesTheJobFileTheTestOutputCameFrom) {
    EXPECT_EQ(job_text(xtb()), data_file("xtb/water.xyz"));
    // Without a solvent model or a processor count: the gas phase, xtb's own threads.
    Sink sink;
    Outcome cation = water();
    cation.charge = 1;
    cation.multiplicity = 2;
    xtb().write_job(sink, cation, JobSettings{});
    EXPECT_EQ(sink.text, "3\n--opt --chrg 1 --uhf 1\nO 0 0 0.1173\nH 0 0.7572 -0.4692\nH 0 -0.7572 -0.4692\n");
    const JobFileFacts facts = xtb().read_job_file(sink.text).facts;
    EXPECT_EQ(facts.charge, 1);
    EXPECT_EQ(facts.multiplicity, 2);
    EXPECT_EQ(facts.methods, std::vector<std::string>{"gfn2-xtb"});
}

TEST(XtbProgram, ReadsTheRunsSettingsAndFinalGeometry) {
    const OutputLog log = xtb().read_output(data_file("xtb/water.out"));
    ASSERT_EQ(log.jobs.size(), 1u);
    const JobOutput& job = log.jobs[0];
    EXPECT_EQ(job.end, JobEnd::normal);
    EXPECT_EQ(job.route, "xtb water.xyz --opt --chrg 0 --uhf 0 --alpb thf -P 1");
    EXPECT_EQ(job.method, "gfn2-xtb");
    EXPECT_EQ(job.method, xtb().read_job_file(data_file("xtb/water.xyz")).facts.methods.at(0));
    EXPECT_EQ(job.scf_line, 517);
    EXPECT_EQ(job.atoms_line, 344);  // " final structure:"
    ASSERT_EQ(job.positions.size(), 3u);
    EXPECT_EQ(job.positions[0].z, 0.10323403592376);
    EXPECT_EQ(job.positions[1].y, 0.77570152713787);
    EXPECT_EQ(job.positions[2].y, -0.77570152713787);
    EXPECT_EQ(job.positions[2].z, -0.46216701796188);
}

TEST(XtbProgram, TellsHowARunEnded) {
    const std::string water_out = data_file("xtb/water.out");
    const auto fixture = [](const std::string& name) {
        std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/fixtures/xtb/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    struct Case {
        std::string what;
        std::string output;
        std::size_t jobs;
        JobEnd end;
    };
    const std::vector<Case> cases{
        {"nothing written yet", "", 0, JobEnd::unfinished},
        // Cut before the final energy and xtb's last line: still running, or killed.
        {"cut off", water_out.substr(0, water_out.find("| TOTAL ENERGY")), 1, JobEnd::unfinished},
        {"fatal error", fixture("two_atoms_on_one_spot.out"), 1, JobEnd::failed},
        // Out of cycles: the optimisation the job asked for did not finish.
        {"not converged", fixture("acetone_3_cycles.out"), 1, JobEnd::failed},
    };
    for (const Case& c : cases) {
        const OutputLog log = xtb().read_output(c.output);
        ASSERT_EQ(log.jobs.size(), c.jobs) << c.what;
        if (c.jobs) {
            EXPECT_EQ(log.jobs[0].end, c.end) << c.what;
        }
        EXPECT_FALSE(all_jobs_finished(log, 1)) << c.what;
    }
    const XtbOutputFacts facts = scan_xtb_output(fixture("two_atoms_on_one_spot.out"));
    ASSERT_TRUE(facts.fatal_error);
    // Its "-3-", "-2-" and "-1-" lines, in order.
    EXPECT_EQ(*facts.fatal_error,
              "Some atoms in the start geometry are *very* close; XTB REFUSES TO CONTINUE WITH THIS CALCULATION!; "
              "Found *very* short distance of  0.000E+00 for H1-H2");
}

TEST(XtbProgram, RefusesAJobFileThatIsNotOne) {
    struct Case {
        std::string text;
        long line;
    };
    const std::vector<Case> cases{
        {"", 1},
        {"three\n--opt\nO 0 0 0\n", 1},
        {"2\n--opt\nO 0 0 0\n", 4},                 // ends before atom 2
        {"1\n--opt\nO 0 0\n", 3},                   // two coordinates
        {"1\n--opt\nO 0 0 0 0\n", 3},               // four
        {"1\n--opt\nQq 0 0 0\n", 3},                // no element
        {"1\n--opt\nO nan 0 0\n", 3},               // no number, though from_chars reads one
        {"1\n--opt\nO 0 -inf 0\n", 3},
        {"1\n--opt\nO 0 0 0\nH 1 0 0\n", 4},        // an atom beyond the count
    };
    for (const Case& c : cases) {
        auto read = xtb().read_job_file(c.text).geometry;
        ASSERT_TRUE(std::holds_alternative<Error>(read)) << c.text;
        EXPECT_EQ(std::get<Error>(read).line, c.line) << c.text;
    }
    auto resources = xtb().read_job_file("1\n--opt -P x\nO 0 0 0\n").resources;
    ASSERT_TRUE(std::holds_alternative<Error>(resources));
    EXPECT_EQ(std::get<Error>(resources).line, 2);
}

}  // namespace programs_test
}  // namespace adductprep
