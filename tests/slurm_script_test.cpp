// The Slurm job array script and job list: array size and throttle, the
// #SBATCH options, what one task runs (executed with bash on a fake task),
// the resources read back from job files, and sbatch's job id.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "workflow/slurm_script.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace {

namespace fs = std::filesystem;

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(SbatchScript, ArraySizeAndThrottle) {
    struct Case {
        std::size_t jobs;
        long max_running;
        std::string array_line;
    };
    // Task ids are the 1-based line numbers of jobs.list; %N only with a throttle.
    const std::vector<Case> cases = {
        {1, 0, "#SBATCH --array=1-1"},
        {3, 2, "#SBATCH --array=1-3%2"},
        {1000, 0, "#SBATCH --array=1-1000"},
        {250, 16, "#SBATCH --array=1-250%16"},
    };
    for (const auto& c : cases) {
        SlurmOptions options;
        options.max_running = c.max_running;
        const std::string text = sbatch_script_text(options, c.jobs, "/scans/run1");
        EXPECT_TRUE(has_line(text, c.array_line)) << c.jobs << " jobs, throttle " << c.max_running << ":\n" << text;
        EXPECT_TRUE(text.starts_with("#!/bin/bash\n"));
    }
}

TEST(SbatchScript, OptionsBecomeSbatchLines) {
    SlurmOptions options;
    options.cpus = 8;
    options.memory = "1012M";
    options.partition = "short";
    options.time = "2-00:00:00";
    const std::string text = sbatch_script_text(options, 5, "/scans/run1");
    for (const char* line : {"#SBATCH --cpus-per-task=8", "#SBATCH --mem=1012M", "#SBATCH --partition=short",
                             "#SBATCH --time=2-00:00:00", "#SBATCH --ntasks=1", "set -euo pipefail",
                             "cd -- '/scans/run1'", "'g16' < \"$name\" > \"${name%.*}.log\""}) {
        EXPECT_TRUE(has_line(text, line)) << "missing: " << line << "\n" << text;
    }
    // Slurm's own record must not be the Gaussian output.
    EXPECT_EQ(text.find("--output=%x.log"), std::string::npos);
    EXPECT_NE(text.find("#SBATCH --output=slurm-%A_%a.out"), std::string::npos);

    // Left to the cluster's defaults when not given.
    const std::string plain = sbatch_script_text(SlurmOptions{}, 5, "/scans/run1");
    for (const char* option : {"--mem", "--partition", "--time"}) {
        EXPECT_EQ(plain.find(option), std::string::npos) << option << " written without a value";
    }
    EXPECT_TRUE(has_line(plain, "#SBATCH --cpus-per-task=1"));
    // Every #SBATCH line comes before the first command: sbatch stops reading them there.
    const auto last_option = text.rfind("#SBATCH");
    EXPECT_LT(last_option, text.find("set -euo pipefail"));
}

TEST(JobsList, OneFilePerLine) {
    EXPECT_EQ(jobs_list_text({"a.com", "sub dir/b c.com", "x'y.com"}), "a.com\nsub dir/b c.com\nx'y.com\n");
    EXPECT_EQ(jobs_list_text({}), "");
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs task `task` of the script with bash, as Slurm would, and returns the
// exit status (shell_quoted is checked on its own below).
int run_task(const fs::path& script, int task) {
    const std::string command = "SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " bash " +
                                shell_quoted(script.string()) + " > " + shell_quoted(script.string() + ".out") + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script executed: a folder and a program path with blanks and an
// apostrophe, job file names with blanks, $, backquotes and a leading dash.
// The stand-in program copies its standard input to its output and notes
// its working directory, so each .log shows which job ran and where.
TEST(SbatchScript, TaskRunsItsLineInTheJobFilesFolder) {
    const fs::path folder = fs::temp_directory_path() / ("adductprep slurm 'test' " + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub dir");
    const fs::path program = folder / "fake g16's";
    write_all(program, "#!/bin/sh\necho \"ran in $(pwd)\"\ncat\n");
    fs::permissions(program, fs::perms::owner_all);

    const std::vector<std::string> jobs = {"plain.com", "sub dir/$HOME `id` x.com", "-dash.inp", "noext"};
    for (const auto& job : jobs) write_all(folder / job, "input of " + job + "\n");
    write_all(folder / "jobs.list", jobs_list_text(jobs));
    SlurmOptions options;
    options.program = program.string();
    write_all(folder / "jobs.sbatch", sbatch_script_text(options, jobs.size(), folder.string()));

    ASSERT_EQ(run_task(folder / "jobs.sbatch", 2), 0) << read_all(folder / "jobs.sbatch.out");
    const fs::path log2 = folder / "sub dir" / "$HOME `id` x.log";
    EXPECT_EQ(read_all(log2), "ran in " + (folder / "sub dir").string() + "\ninput of sub dir/$HOME `id` x.com\n");
    EXPECT_FALSE(fs::exists(folder / "plain.log")) << "task 2 ran line 1 too";

    ASSERT_EQ(run_task(folder / "jobs.sbatch", 3), 0) << read_all(folder / "jobs.sbatch.out");
    EXPECT_EQ(read_all(folder / "-dash.log"), "ran in " + folder.string() + "\ninput of -dash.inp\n");
    ASSERT_EQ(run_task(folder / "jobs.sbatch", 4), 0) << read_all(folder / "jobs.sbatch.out");
    EXPECT_TRUE(fs::exists(folder / "noext.log"));

    // A task beyond the list fails instead of running nothing quietly.
    EXPECT_NE(run_task(folder / "jobs.sbatch", 5), 0);
    // A failing program fails the task (set -e), so Slurm reports it.
    fs::remove(folder / "plain.com");
    EXPECT_NE(run_task(folder / "jobs.sbatch", 1), 0);
    fs::remove_all(folder);
}

TEST(SbatchScript, ShellQuotingRoundTrips) {
    for (const std::string text : {"plain", "with blank", "it's", "''", "$(touch /tmp/x) `id` \"q\" \\ ;|&", ""}) {
        const fs::path out = fs::temp_directory_path() / ("adductprep-quote-" + std::to_string(::getpid()));
        const std::string command = "printf %s " + shell_quoted(text) + " > '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(read_all(out), text) << command;
        fs::remove(out);
    }
}

TEST(OutputLogName, LastExtensionOfTheFileNameBecomesLog) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.com", "a.log"},         {"sub/b.com", "sub/b.log"}, {"a.b.gjf", "a.b.log"},
        {"noext", "noext.log"},     {"dir.d/noext", "dir.d/noext.log"}, {"/abs/x.com", "/abs/x.log"},
    };
    for (const auto& [job, log] : cases) EXPECT_EQ(output_log_name(job), log) << job;
}

JobResources resources_of(const std::string& text) {
    auto read = read_job_resources(text);
    EXPECT_TRUE(std::holds_alternative<JobResources>(read)) << text;
    return std::holds_alternative<JobResources>(read) ? std::get<JobResources>(read) : JobResources{};
}

TEST(JobResources, FromTheJobFilesThisProgramWrites) {
    for (int nproc : {1, 8, 24}) {
        testing::DeckSpec deck;
        deck.atoms = {{"C", 0, 0, -0.529}, {"O", 0, 0, 0.676}, {"H", 0, 0.935, -1.116}, {"H", 0, -0.935, -1.116}};
        deck.site_atom = 2;
        deck.nproc_shared = nproc;
        const RunResult run = testing::run_deck(deck);
        ASSERT_EQ(run.files.count("job.com"), 1u) << run.out << run.err;
        const JobResources resources = resources_of(run.files.at("job.com"));
        EXPECT_EQ(resources.cpus, nproc);
        EXPECT_EQ(resources.memory_mib, 500);  // every job file says %mem=500MB
    }
}

TEST(JobResources, UnitsCaseAndLargestValue) {
    struct Case {
        std::string text;
        long cpus;
        long long memory_mib;
    };
    const std::vector<Case> cases = {
        {"%Mem=2GB\n%NProcShared=4\n", 4, 2048},
        // Without a unit Gaussian counts 8-byte words: 10^8 words = 8*10^8 bytes = 762.9 MiB, rounded up.
        {"%mem=100000000\n", 0, 763},
        {"%mem=1500KB\n", 0, 2},            // 1.46 MiB
        {"%mem=64MW\n", 0, 512},            // 64 Mi words of 8 bytes
        {"%mem=1TB\n", 0, 1048576},
        {"%nproc=6\n--Link1--\n %nprocshared= 2\n %mem=1GB\r\n%mem=500MB\n", 6, 1024},
        {"#p b3lyp\n\ntitle with %mem=9GB inside\n", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const JobResources r = resources_of(c.text);
        EXPECT_EQ(r.cpus, c.cpus) << c.text;
        EXPECT_EQ(r.memory_mib, c.memory_mib) << c.text;
    }
}

TEST(JobResources, UnreadableValuesNameTheLine) {
    const std::vector<std::pair<std::string, long>> cases = {
        {"%mem=lots\n", 1},
        {" %chk=a.chk\n %mem=500XB\n", 2},
        {"%nprocshared=0\n", 1},
        {"\n\n%nprocshared=four\n", 3},
        {"%mem=99999999999999TB\n", 1},
        {"%mem=-5MB\n", 1},
    };
    for (const auto& [text, line] : cases) {
        const auto read = read_job_resources(text);
        ASSERT_TRUE(std::holds_alternative<JobFileProblem>(read)) << text;
        EXPECT_EQ(std::get<JobFileProblem>(read).line, line) << text;
    }
}

TEST(JobResources, MarginForTheProgramItself) {
    EXPECT_EQ(memory_with_margin_mib(500), 1012);    // a quarter (125) is below the 512 MiB floor
    EXPECT_EQ(memory_with_margin_mib(2048), 2560);   // a quarter is exactly 512
    EXPECT_EQ(memory_with_margin_mib(8192), 10240);  // a quarter, 2048
}

TEST(ParsableJobId, JobIdWithOrWithoutCluster) {
    EXPECT_EQ(parsable_job_id("4242\n"), "4242");
    EXPECT_EQ(parsable_job_id("17;cluster1\n"), "17");
    EXPECT_EQ(parsable_job_id("17"), "17");
    EXPECT_FALSE(parsable_job_id(""));
    EXPECT_FALSE(parsable_job_id("Submitted batch job 5\n"));
    EXPECT_FALSE(parsable_job_id("\n12\n"));
}

}  // namespace
}  // namespace adductprep
