#pragma once
// Exit statuses of the program, and how a run ends early: every fatal
// condition throws `Stop`; the run catches it and returns the status to
// `main`, so nothing exits from deep inside.
#include <string_view>

#include "formats/input_error.hpp"

namespace adductprep {

struct Sink;

// Refusals of the chemistry end with status 0: the presence of the job file
// tells success from failure.
inline constexpr int status_ok = 0;
inline constexpr int status_usage = 2;         // unknown command-line argument
inline constexpr int status_permission_denied = 9;
inline constexpr int status_no_directory = 29;
inline constexpr int status_internal_error = 70;  // a failure that should not happen
inline constexpr int status_out_of_memory = 71;
inline constexpr int status_file_error = 74;   // any other failure to create or write a file, or to read standard input

struct Stop {
    int status;
};

// Ends the run at once with status 0 and nothing more printed.
[[noreturn]] inline void plain_stop() { throw Stop{status_ok}; }

// Writes "adductprep: <message>" as one line on standard error and ends the run.
[[noreturn]] void fail(Sink& err, int status, std::string_view message);

}  // namespace adductprep
