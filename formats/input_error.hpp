#pragma once
// Input that can not be read as the deck's layout asks: the reader throws
// `InputError` with the exit status and the diagnostic; the front end
// prints it and ends the run with that status.
#include <string>

#include "formats/exit_status.hpp"

namespace adductprep {

struct InputError {
    int status;
    std::string message;  // without the program's name
};

}  // namespace adductprep
