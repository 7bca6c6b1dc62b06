// libFuzzer target: the fuzzed bytes are standard input of one whole run,
// with every output kept in memory (fuzzed file names never reach the disk).
// Besides crashes and sanitizer reports, a broken promise of the run (see
// invariants.hpp) or a second run that ends differently aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/single_deck.hpp"
#include "invariants.hpp"

namespace {

[[noreturn]] void broken(const std::string& what, const adductprep::RunResult& r) {
    std::fprintf(stderr, "broken promise: %s\nstatus %d\n---- standard output ----\n%s---- standard error ----\n%s",
                 what.c_str(), r.status, r.out.c_str(), r.err.c_str());
    for (const auto& [path, content] : r.files) {
        std::fprintf(stderr, "---- file '%s' ----\n%s", path.c_str(), content.c_str());
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const adductprep::RunResult first = adductprep::run_on_text(input);
    if (const std::string problem = adductprep::fuzz::run_problem(first); !problem.empty()) broken(problem, first);
    // Nothing may depend on state left over from an earlier run or on memory
    // that was never written.
    const adductprep::RunResult second = adductprep::run_on_text(input);
    if (second.status != first.status || second.out != first.out || second.err != first.err ||
        second.files != first.files) {
        broken("a second run on the same input ended differently", second);
    }
    return 0;
}
