#pragma once
// What a Gaussian job file asks for in its Link 0 lines: the largest
// %nprocshared (or %nproc) and %mem of its jobs.
#include <string_view>
#include <variant>

#include "qm/program.hpp"

namespace adductprep {

std::variant<JobResources, Error> read_job_resources(std::string_view job_file_text);

// A value %mem takes: a positive whole number, then KB, MB, GB or TB (bytes)
// or KW, MW, GW or TW (8-byte words), any letter case; without a unit, words.
bool is_memory_size(std::string_view value);

}  // namespace adductprep
