#pragma once
// Running another program (sbatch, squeue, scontrol) as a child process,
// never through a shell: its arguments reach it as given.
#include <string>
#include <vector>

namespace adductprep {

struct ChildResult {
    int start_error = 0;      // errno when the program could not be started (ENOENT: not on PATH)
    bool exited = false;      // ended by exit, not by a signal
    int exit_status = 0;      // when `exited`
    int signal_number = 0;    // when not `exited`
    std::string output;       // everything it wrote on standard output
};

// Runs `arguments` (the program, looked up on PATH, then its arguments) in
// `folder` (empty: here). Its standard error goes to ours; standard input
// is /dev/null.
ChildResult run_child(const std::vector<std::string>& arguments, const std::string& folder);

// "exit status 1", "signal 9": how a child that did not succeed ended.
std::string how_it_ended(const ChildResult& result);

}  // namespace adductprep
