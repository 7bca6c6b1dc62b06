// The Slurm job array script and job list: array size and throttle, the
// #SBATCH options, what one task runs (executed with bash on a fake task),
// the resources read back from job files, and sbatch's job id.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "workflow/slurm_script.hpp"
#include "qm/gaussian/job_file.hpp"
#include "qm/gaussian/resources.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace slurm_script_test {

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
        const std::string text = sbatch_script_text(options, c.jobs);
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
    const std::string text = sbatch_script_text(options, 5);
    for (const char* line : {"#SBATCH --cpus-per-task=8", "#SBATCH --mem=1012M", "#SBATCH --partition=short",
                             "#SBATCH --time=2-00:00:00", "#SBATCH --ntasks=1", "set -euo pipefail",
                             "#SBATCH --job-name=adductprep", "'g16' < \"$job\" > \"${job%.*}.log\""}) {
        EXPECT_TRUE(has_line(text, line)) << "missing: " << line << "\n" << text;
    }
    // Slurm's own record must not be the Gaussian output.
    EXPECT_EQ(text.find("--output=%x.log"), std::string::npos);
    EXPECT_NE(text.find("#SBATCH --output=slurm-%A_%a.out"), std::string::npos);

    // Left to the cluster's defaults when not given.
    const std::string plain = sbatch_script_text(SlurmOptions{}, 5);
    for (const char* option : {"--mem", "--partition", "--time"}) {
        EXPECT_EQ(plain.find(option), std::string::npos) << option << " written without a value";
    }
    EXPECT_TRUE(has_line(plain, "#SBATCH --cpus-per-task=1"));
    // Every #SBATCH line comes before the first command: sbatch stops reading them there.
    const auto last_option = text.rfind("#SBATCH");
    EXPECT_LT(last_option, text.find("set -euo pipefail"));
    // The folder is found when the task runs, never written in.
    EXPECT_EQ(text.find("cd -- '/"), std::string::npos);
    EXPECT_EQ(plain.find("GAUSS_SCRDIR"), std::string::npos);
}

TEST(JobsList, OneFilePerLine) {
    EXPECT_EQ(jobs_list_text({"a.com", "b c.com", "x'y.com"}), "a.com\nb c.com\nx'y.com\n");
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
int run_task(const fs::path& script, int task, const std::string& offset = "") {
    const std::string command = "cd / && SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " bash " +
                                shell_quoted(script.string()) + " " + offset + " > " +
                                shell_quoted(script.string() + ".out") + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script executed: a folder and a program path with blanks and an
// apostrophe, job file names with blanks, $, backquotes and a leading dash.
// The stand-in program copies its standard input to its output and notes
// its working directory and arguments, so each .log shows which job ran,
// where and how. The task is started from another folder, as by hand.
TEST(SbatchScript, TaskRunsItsLineInTheScanFolder) {
    const fs::path folder = fs::temp_directory_path() / ("adductprep slurm 'test' " + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / "fake g16's";
    write_all(program, "#!/bin/sh\necho \"ran in $(pwd) with [$*] scratch ${GAUSS_SCRDIR:-none}\"\ncat\n");
    fs::permissions(program, fs::perms::owner_all);

    const std::vector<std::string> jobs = {"plain.com", "$HOME `id` x.com", "-dash.inp", "noext", "sub/x.com"};
    for (const auto& job : jobs) {
        if (job.find('/') == std::string::npos) write_all(folder / job, "input of " + job + "\n");
    }
    write_all(folder / "jobs.list", jobs_list_text(jobs));
    SlurmOptions options;
    options.program = {program.string(), "-m=1GB", "two words"};
    options.setup = {"export FROM_SETUP=yes", "unset_variable_is_fine=$NOT_SET_ANYWHERE"};
    write_all(folder / "jobs.sbatch", sbatch_script_text(options, jobs.size()));

    ASSERT_EQ(run_task(folder / "jobs.sbatch", 2), 0) << read_all(folder / "jobs.sbatch.out");
    const fs::path log2 = folder / "$HOME `id` x.log";
    EXPECT_EQ(read_all(log2), "ran in " + folder.string() + " with [-m=1GB two words] scratch none\ninput of $HOME `id` x.com\n");
    EXPECT_FALSE(fs::exists(folder / "plain.log")) << "task 2 ran line 1 too";

    ASSERT_EQ(run_task(folder / "jobs.sbatch", 3), 0) << read_all(folder / "jobs.sbatch.out");
    EXPECT_EQ(read_all(folder / "-dash.log"), "ran in " + folder.string() + " with [-m=1GB two words] scratch none\ninput of -dash.inp\n");
    ASSERT_EQ(run_task(folder / "jobs.sbatch", 4), 0) << read_all(folder / "jobs.sbatch.out");
    EXPECT_TRUE(fs::exists(folder / "noext.log"));
    // The offset argument: task 1 of an array starting after line 3 runs line 4.
    fs::remove(folder / "noext.log");
    ASSERT_EQ(run_task(folder / "jobs.sbatch", 1, "3"), 0) << read_all(folder / "jobs.sbatch.out");
    EXPECT_TRUE(fs::exists(folder / "noext.log"));

    // A line that leads out of the folder is refused by the task itself.
    EXPECT_NE(run_task(folder / "jobs.sbatch", 5), 0);
    EXPECT_NE(read_all(folder / "jobs.sbatch.out").find("is not a job file name"), std::string::npos);
    // A task beyond the list fails instead of running nothing quietly.
    EXPECT_NE(run_task(folder / "jobs.sbatch", 6), 0);
    // A failing program fails the task (set -e), so Slurm reports it.
    fs::remove(folder / "plain.com");
    EXPECT_NE(run_task(folder / "jobs.sbatch", 1), 0);
    fs::remove_all(folder);
}

// Another program's task line, from its description: xtb takes the job
// file and the command line of its comment line as arguments, and its
// standard output is name.out; it has no scratch variable.
TEST(SbatchScript, TaskRunsAnotherProgramAsItsDescriptionSays) {
    const auto xtb = std::find_if(programs.begin(), programs.end(), [](const Program* p) { return p->name == "xtb"; });
    ASSERT_NE(xtb, programs.end());
    const fs::path folder = fs::temp_directory_path() / ("adductprep-slurm-xtb-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / "fake xtb";
    write_all(program, "#!/bin/sh\necho \"[$*] scratch ${GAUSS_SCRDIR:-none}\"\n");
    fs::permissions(program, fs::perms::owner_all);
    // The job file the xtb writer writes for water (tests/data/xtb/README.md).
    write_all(folder / "water.xyz", read_all(fs::path(ADDUCTPREP_TEST_DATA) / "data/xtb/water.xyz"));
    write_all(folder / "jobs.list", jobs_list_text({"water.xyz"}));
    SlurmOptions options;
    options.program = {program.string()};
    options.scratch = (folder / "scratch").string();
    write_all(folder / "jobs.sbatch", sbatch_script_text(options, 1, **xtb));
    EXPECT_EQ(read_all(folder / "jobs.sbatch").find("export "), std::string::npos);

    ASSERT_EQ(run_task(folder / "jobs.sbatch", 1), 0) << read_all(folder / "jobs.sbatch.out");
    // The command the test output tests/data/xtb/water.out was made with.
    EXPECT_EQ(read_all(folder / "water.out"), "[water.xyz --opt --chrg 0 --uhf 0 --alpb thf -P 1] scratch none\n");
    EXPECT_EQ(output_log_name("water.xyz", **xtb), "water.out");
    fs::remove_all(folder);
}

// --scratch: the task makes its own folder under the one given (with a
// variable expanded when the task runs), hands it to Gaussian as
// GAUSS_SCRDIR, and removes it at the end, also when the program fails.
TEST(SbatchScript, ScratchFolderMadeAndRemovedByTheTask) {
    const fs::path folder = fs::temp_directory_path() / ("adductprep-scratch-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "scratch");
    write_all(folder / "program", "#!/bin/sh\necho \"$GAUSS_SCRDIR\"; test -d \"$GAUSS_SCRDIR\" && touch \"$GAUSS_SCRDIR/Gau-1.rwf\"\ncat >/dev/null\n");
    fs::permissions(folder / "program", fs::perms::owner_all);
    write_all(folder / "a.com", "x\n");
    write_all(folder / "jobs.list", "a.com\n");
    SlurmOptions options;
    options.program = {(folder / "program").string()};
    options.scratch = "$SCRATCH_ROOT/scratch";
    write_all(folder / "jobs.sbatch", sbatch_script_text(options, 1));
    const std::string command = "SCRATCH_ROOT=" + shell_quoted(folder.string()) + " SLURM_ARRAY_JOB_ID=77 SLURM_ARRAY_TASK_ID=1 bash " +
                                shell_quoted((folder / "jobs.sbatch").string()) + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_all(folder / "a.log"), (folder / "scratch" / "adductprep-77-1").string() + "\n");
    EXPECT_TRUE(fs::is_empty(folder / "scratch")) << "the task's scratch folder was left behind";
    fs::remove_all(folder);
}

TEST(ArrayParts, EachWithinTheLimitInOrder) {
    struct Case {
        std::size_t first_line, jobs;
        long max_array_size;
        std::vector<std::pair<std::size_t, std::size_t>> parts;  // offset, size
    };
    // Slurm's task ids must stay below MaxArraySize: 1001 allows ids 1..1000.
    const std::vector<Case> cases = {
        {1, 1780, 1001, {{0, 1000}, {1000, 780}}},
        {1, 1000, 1001, {{0, 1000}}},
        {1, 1001, 1001, {{0, 1000}, {1000, 1}}},
        {1, 7, 3, {{0, 2}, {2, 2}, {4, 2}, {6, 1}}},
        {5, 3, 1001, {{4, 3}}},  // after four lines still queued
        {1, 1, 2, {{0, 1}}},
    };
    for (const auto& c : cases) {
        const auto parts = array_parts(c.first_line, c.jobs, c.max_array_size);
        std::vector<std::pair<std::size_t, std::size_t>> got;
        for (const auto& p : parts) got.emplace_back(p.offset, p.size);
        EXPECT_EQ(got, c.parts) << c.jobs << " jobs from line " << c.first_line << ", MaxArraySize " << c.max_array_size;
    }
}

TEST(SbatchArguments, OffsetAsArgumentAndComment) {
    SlurmOptions options;
    EXPECT_EQ(sbatch_arguments(options, {0, 1000}), (std::vector<std::string>{"sbatch", "--parsable", "jobs.sbatch"}));
    options.max_running = 4;
    EXPECT_EQ(sbatch_arguments(options, {1000, 780}),
              (std::vector<std::string>{"sbatch", "--parsable", "--array=1-780%4",
                                        "--comment=adductprep jobs.list offset 1000", "jobs.sbatch", "1000"}));
}

TEST(SlurmAnswers, MaxArraySizeFromScontrol) {
    EXPECT_EQ(max_array_size("MaxArraySize            = 1001\nMaxJobCount             = 10000\n"), 1001);
    EXPECT_EQ(max_array_size("Configuration data as of 2026-12-13T20:00:00\nAccountingStorageType = none\n"
                             "MaxArraySize = 4\n"),
              4);
    EXPECT_FALSE(max_array_size("MaxJobCount = 10000\n"));
    EXPECT_FALSE(max_array_size("MaxArraySize = lots\n"));
    EXPECT_FALSE(max_array_size("MaxArraySizeX = 5\n"));
}

// squeue -h -o '%F|%K|%k': a running task, a pending range with a throttle,
// a list, an array submitted with an offset, and a job that is no array.
TEST(SlurmAnswers, QueuedLinesFromSqueue) {
    const std::string answer =
        "40|3|(null)\n"
        "40|[4-6%2]|(null)\n"
        "41|1,3-4|adductprep jobs.list offset 1000\n"
        "42|N/A|(null)\n";
    EXPECT_EQ(queued_lines(answer), (std::vector<std::size_t>{3, 4, 5, 6, 1001, 1003, 1004}));
    EXPECT_TRUE(queued_lines("").empty());
}

TEST(ScratchFolder, VariablesOnlyAsNames) {
    for (const char* good : {"/scratch", "$TMPDIR", "/scratch/$USER/g16", "${TMPDIR}/x", "/a_b-c.d+e,f:g@h%i=j"}) {
        EXPECT_FALSE(scratch_problem(good)) << good;
    }
    for (const char* bad : {"", "$(id)", "/tmp/`id`", "/tmp/a b", "/tmp;rm", "${TMPDIR", "$", "/x/$1", "~/x", "\"q\""}) {
        EXPECT_TRUE(scratch_problem(bad)) << bad;
    }
}

TEST(FolderJobName, SameFolderSameNameOtherFolderOther) {
    const std::string name = folder_job_name("/home/me/scans/run1");
    EXPECT_EQ(name.size(), std::string("adductprep-").size() + 12);
    EXPECT_TRUE(name.starts_with("adductprep-"));
    EXPECT_EQ(name, folder_job_name("/home/me/scans/run1"));
    EXPECT_NE(name, folder_job_name("/home/me/scans/run2"));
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
    auto read = read_job_file(text).resources;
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
        const auto read = read_job_file(text).resources;
        ASSERT_TRUE(std::holds_alternative<Error>(read)) << text;
        EXPECT_EQ(std::get<Error>(read).line, line) << text;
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

}  // namespace slurm_script_test
}  // namespace adductprep
