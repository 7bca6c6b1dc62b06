#pragma once
// How a run ends early. Every fatal condition throws `Stop`; `run` catches it
// and returns the status to `main`, so nothing exits from deep inside.
#include <string_view>

namespace adductprep {

struct Sink;

// Exit statuses. Fatal conditions of the chemistry end with the plain stop
// (status 0): the presence of the job file tells success from failure.
inline constexpr int status_ok = 0;
inline constexpr int status_end_of_file = 24;
inline constexpr int status_syntax_error = 59;
inline constexpr int status_conversion_error = 64;
inline constexpr int status_no_directory = 29;
inline constexpr int status_permission_denied = 9;
inline constexpr int status_file_error = 74;  // any other failure to create or write a file
inline constexpr int status_usage = 2;         // unknown command-line argument

struct Stop {
    int status;
};

// Ends the run at once with status 0 and nothing more printed.
[[noreturn]] inline void plain_stop() { throw Stop{status_ok}; }

// Writes "adductprep: <message>" as one line on standard error and ends the run.
[[noreturn]] void fail(Sink& err, int status, std::string_view message);

}  // namespace adductprep
