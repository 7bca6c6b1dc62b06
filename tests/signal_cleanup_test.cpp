// What a signal undoes before the program dies: the children started to be
// stopped with it are killed, the scratch folders removed with all in them.
// The signal is sent in a forked copy of the test, which dies of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "io/child_process.hpp"
#include "io/signal_cleanup.hpp"

namespace adductprep {
namespace signal_cleanup_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Parent {
    fs::path path;
    Parent() {
        std::string name = (fs::temp_directory_path() / "cleanup-test-XXXXXX").string();
        EXPECT_NE(::mkdtemp(name.data()), nullptr);
        path = name;
    }
    ~Parent() { fs::remove_all(path); }
};

// The state letter of process `pid` ('Z' for a zombie), or 0 when it is gone.
char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

TEST(SignalCleanup, ASignalKillsTheChildrenAndRemovesTheirFoldersWithAllInThem) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        const Parent parent;
        const fs::path pid_file = parent.path / "sleeper.pid";
        const pid_t copy = ::fork();
        ASSERT_GE(copy, 0);
        if (copy == 0) {
            // The copy: a worker thread makes a folder tree and runs a child
            // in it; the process is signalled once the child is running.
            std::thread worker([&] {
                const auto folder = make_scratch_folder(parent.path.string(), "scratch");
                if (!folder) ::_exit(90);
                fs::create_directories(fs::path(folder->path) / "a" / "b");
                std::ofstream(fs::path(folder->path) / "a" / "b" / "deep") << "x";
                std::ofstream(fs::path(folder->path) / ".hidden") << "x";
                ChildRun run;
                run.arguments = {"sh", "-c", "echo $$ >" + pid_file.string() + ".new; mv " + pid_file.string() +
                                                 ".new " + pid_file.string() + "; exec sleep 60"};
                run.folder = folder->path;
                run.output_file = "out";
                run.stop_with_program = true;
                run_child(run);
                ::_exit(91);  // the child ended: nobody killed it
            });
            for (int i = 0; i < 10000 && !fs::exists(pid_file); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(::getpid(), signal_number);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            ::_exit(92);  // the signal did not end the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(copy, &status, 0), copy);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        const pid_t sleeper = static_cast<pid_t>(std::stol(read_file(pid_file)));
        const char state = process_state(sleeper);
        if (state != 0 && state != 'Z') ::kill(sleeper, SIGKILL);
        EXPECT_TRUE(state == 0 || state == 'Z') << "the child is still running, state " << state;
        // Only the child's note is left in the parent folder.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(parent.path)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"sleeper.pid"});
    }
}

TEST(SignalCleanup, AChildStartedToStopWithTheProgramHasTheSignalsUnblocked) {
    const Parent parent;
    const auto folder = make_scratch_folder(parent.path.string(), "scratch");
    ASSERT_TRUE(folder.has_value());
    ChildRun run;
    // grep reads its own mask, which exec carried over unchanged: a shell's
    // own mask is briefly blocked while it forks, so reading the shell's
    // would race with the shell starting grep.
    run.arguments = {"sh", "-c", "exec grep SigBlk /proc/self/status"};
    run.folder = folder->path;
    run.stop_with_program = true;
    const ChildResult result = run_child(run);
    EXPECT_TRUE(succeeded(result));
    EXPECT_EQ(result.output, "SigBlk:\t0000000000000000\n");
    remove_scratch_folder(*folder);
    EXPECT_TRUE(fs::is_empty(parent.path));
}

}  // namespace signal_cleanup_test
}  // namespace adductprep
