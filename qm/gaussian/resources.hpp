#pragma once
// What a Gaussian job file asks for in its Link 0 lines: the largest
// %nprocshared (or %nproc) and %mem of its jobs.
#include <string_view>
#include <variant>

#include "qm/program.hpp"

namespace adductprep {

std::variant<JobResources, Error> read_job_resources(std::string_view job_file_text);

}  // namespace adductprep
