#pragma once
// How a run ends early (the statuses are in formats/exit_status.hpp): every fatal
// condition throws `Stop`; the run catches it and returns the status to
// `main`, so nothing exits from deep inside.
#include <string_view>

#include "formats/exit_status.hpp"
#include "formats/input_error.hpp"

namespace adductprep {

struct Sink;

struct Stop {
    int status;
};

// Ends the run at once with status 0 and nothing more printed.
[[noreturn]] inline void plain_stop() { throw Stop{status_ok}; }

// Writes "adductprep: <message>" as one line on standard error and ends the run.
[[noreturn]] void fail(Sink& err, int status, std::string_view message);

}  // namespace adductprep
