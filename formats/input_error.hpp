#pragma once
// Input that can not be read as the deck's layout asks: the reader throws
// `InputError` with the exit status and the diagnostic; the front end
// prints it and ends the run with that status.
#include <string>

namespace adductprep {

inline constexpr int status_end_of_file = 24;
inline constexpr int status_syntax_error = 59;
inline constexpr int status_conversion_error = 64;
inline constexpr int status_read_error = 74;  // standard input could not be read

struct InputError {
    int status;
    std::string message;  // without the program's name
};

}  // namespace adductprep
