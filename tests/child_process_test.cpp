// Running a child process without a shell: its output in files of its
// folder, its environment, its end, and the time limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/child_process.hpp"

namespace adductprep {
namespace child_process_test {

struct Scratch {
    std::string path;
    Scratch() {
        path = (std::filesystem::temp_directory_path() / "child-test-XXXXXX").string();
        EXPECT_NE(::mkdtemp(path.data()), nullptr);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string read(const std::string& name) const {
        std::ifstream in(path + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

ChildRun run_in(const Scratch& scratch, std::vector<std::string> arguments) {
    ChildRun run;
    run.arguments = std::move(arguments);
    run.folder = scratch.path;
    run.output_file = "out";
    run.error_file = "err";
    return run;
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedByAnyShell) {
    const Scratch scratch;
    // A shell would expand these; the child must see them as written.
    const ChildResult result = run_child(run_in(scratch, {"printf", "%s|", "$HOME", "*", "a b", "`x`"}));
    EXPECT_EQ(result.end, ChildEnd::exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(scratch.read("out"), "$HOME|*|a b|`x`|");
}

TEST(ChildProcess, RunsInItsFolderWithTheEnvironmentGiven) {
    const Scratch scratch;
    ChildRun run = run_in(scratch, {"sh", "-c", "pwd; echo $OMP_NUM_THREADS; echo oops >&2; exit 3"});
    run.environment = {"OMP_NUM_THREADS=1"};
    ::setenv("OMP_NUM_THREADS", "8", 1);
    const ChildResult result = run_child(run);
    ::unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(result.end, ChildEnd::exited);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(scratch.read("out"), std::filesystem::canonical(scratch.path).string() + "\n1\n");
    EXPECT_EQ(scratch.read("err"), "oops\n");
    EXPECT_EQ(child_end_text(result, 0), "exited with status 3");
}

TEST(ChildProcess, AChildPastItsTimeIsStopped) {
    const Scratch scratch;
    ChildRun run = run_in(scratch, {"sleep", "30"});
    run.time_limit = 0.3;
    const ChildResult result = run_child(run);
    EXPECT_EQ(result.end, ChildEnd::timed_out);
    EXPECT_GE(result.seconds, 0.3);
    EXPECT_LT(result.seconds, 10.0);
    EXPECT_EQ(child_end_text(result, 0.3), "took longer than the time limit of 0.3 s and was stopped");
}

// Whether process `pid` still runs (a zombie waiting for its parent does not).
bool still_runs(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A wrapper script that does not exec leaves the real program as its own
// child: stopping the wrapper alone would leave that one running.
TEST(ChildProcess, WhatTheChildStartedIsStoppedWithIt) {
    const Scratch scratch;
    ChildRun run = run_in(scratch, {"sh", "-c", "sleep 30 & echo $! > grandchild; wait"});
    // Time for the shell to start and note its child on a busy machine.
    run.time_limit = 2;
    const ChildResult result = run_child(run);
    EXPECT_EQ(result.end, ChildEnd::timed_out);
    std::string grandchild = scratch.read("grandchild");
    while (!grandchild.empty() && grandchild.back() == '\n') grandchild.pop_back();
    ASSERT_FALSE(grandchild.empty());
    for (int tries = 0; tries < 500 && still_runs(grandchild); ++tries) ::usleep(20'000);
    EXPECT_FALSE(still_runs(grandchild));
    if (still_runs(grandchild)) ::kill(std::stoi(grandchild), SIGKILL);

    // One left behind in the background by a child that ended is stopped too.
    ChildRun quick = run_in(scratch, {"sh", "-c", "sleep 30 & echo $! > grandchild"});
    EXPECT_TRUE(succeeded(run_child(quick)));
    grandchild = scratch.read("grandchild");
    while (!grandchild.empty() && grandchild.back() == '\n') grandchild.pop_back();
    for (int tries = 0; tries < 500 && still_runs(grandchild); ++tries) ::usleep(20'000);
    EXPECT_FALSE(still_runs(grandchild));
    if (still_runs(grandchild)) ::kill(std::stoi(grandchild), SIGKILL);
}

// sbatch, squeue and scontrol: the answer on standard output is kept in
// memory, the child runs in the folder given (or ours), and it is told how
// it ended in the words of submit's messages.
TEST(ChildProcess, KeepsStandardOutputWhenNoFileIsNamed) {
    const Scratch scratch;
    const ChildResult here = run_child({"sh", "-c", "printf '%s\\n' \"$1\"; pwd; exit 2", "sh", "a b"}, scratch.path);
    EXPECT_EQ(here.end, ChildEnd::exited);
    EXPECT_FALSE(succeeded(here));
    EXPECT_EQ(here.output, "a b\n" + std::filesystem::canonical(scratch.path).string() + "\n");
    EXPECT_EQ(how_it_ended(here), "exit status 2");
    const ChildResult ours = run_child({"pwd"}, "");
    EXPECT_TRUE(succeeded(ours));
    EXPECT_EQ(ours.output, std::filesystem::current_path().string() + "\n");
    // More than a pipe holds, read while the child still writes.
    const ChildResult big = run_child({"head", "-c", "200000", "/dev/zero"}, "");
    EXPECT_TRUE(succeeded(big));
    EXPECT_EQ(big.output.size(), 200000u);
    const ChildResult killed = run_child({"sh", "-c", "kill -9 $$"}, "");
    EXPECT_EQ(how_it_ended(killed), "signal 9");
    const ChildResult missing = run_child({"no-such-program-adductprep"}, "");
    EXPECT_EQ(missing.end, ChildEnd::not_started);
    EXPECT_EQ(missing.code, ENOENT);
}

TEST(ChildProcess, AChildKeptInMemoryIsStoppedPastItsTime) {
    ChildRun run;
    run.arguments = {"sh", "-c", "echo started; exec sleep 30"};
    run.time_limit = 2;  // time for the shell to start and write, on a busy machine
    const ChildResult result = run_child(run);
    EXPECT_EQ(result.end, ChildEnd::timed_out);
    EXPECT_EQ(result.output, "started\n");
    EXPECT_LT(result.seconds, 10.0);
}

TEST(ChildProcess, AMissingProgramIsNotStartedAndNotFound) {
    const Scratch scratch;
    const ChildResult result = run_child(run_in(scratch, {"no-such-program-adductprep"}));
    EXPECT_EQ(result.end, ChildEnd::not_started);
    EXPECT_EQ(child_end_text(result, 0), "could not be started: No such file or directory");
    EXPECT_FALSE(find_program("no-such-program-adductprep"));
    EXPECT_EQ(find_program("sh").value_or("").back(), 'h');
    EXPECT_EQ(find_program("/bin/sh"), std::optional<std::string>("/bin/sh"));
    EXPECT_FALSE(find_program("/no/such/sh"));
}

}  // namespace child_process_test
}  // namespace adductprep
