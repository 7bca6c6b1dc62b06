#pragma once
// What a Gaussian output file says about each of the jobs it holds. A job
// file with three jobs joined by --Link1-- gives one output file with the
// output of each job in turn, each ending with its own termination line.
#include <string_view>

#include "qm/program.hpp"

namespace adductprep {

// Jobs in order, each with how it ended ("Normal termination of Gaussian",
// "Error termination", or neither) and its last "SCF Done:  E(...) =" value.
OutputLog read_output_log(std::string_view text);

}  // namespace adductprep
