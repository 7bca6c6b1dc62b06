#pragma once
// One single-deck run: read the molecule and the deck, build the geometry,
// report the notes and any refusal, write the job file.
#include <map>
#include <string>

#include "io/io.hpp"

namespace adductprep {

struct RunOptions {
    bool bare_sites = false;  // let a hydrogen stand in for a bare site's heavy neighbour
    bool verbose = false;     // one line on standard error saying what was built
};

// Runs once and returns the exit status: 0 (also after a refusal), 24, 59 or
// 64 for unreadable input, 29, 9 or 74 for a file that can not be written.
int run(Io& io, const RunOptions& options = {});

// What an in-process run left behind (tests and the fuzzer).
struct RunResult {
    int status = 0;
    std::string out;                            // standard output
    std::string err;                            // standard error
    std::map<std::string, std::string> files;   // files created, by path
};

// Runs on `input` with every output kept in memory.
RunResult run_on_text(std::string input, std::string home = "/home/chemist", const RunOptions& options = {});

}  // namespace adductprep
