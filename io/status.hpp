#pragma once
// How a run ends early: a fatal condition throws an `Error`
// (formats/error.hpp); the run catches it and returns its status to `main`,
// so nothing exits from deep inside.
#include <string_view>

#include "formats/error.hpp"

namespace adductprep {

struct Sink;

// Writes "adductprep: <reason>" as one line on `err` and throws `error`,
// marked as reported.
[[noreturn]] void fail(Sink& err, Error error);

}  // namespace adductprep
