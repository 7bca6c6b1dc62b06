#pragma once
// Writing to the terminal's descriptors: messages on standard error, help
// and results on standard output. Every front end reports the same way.
#include <string_view>

namespace adductprep {

// Writes all of `text`, again after an interrupted write. False when it could
// not be written whole (a closed pipe, a full disk); errno then says why.
bool write_text(int fd, std::string_view text);

// `head` (the program and command as `message_head` in formats/error.hpp
// makes it, e.g. "adductprep scan: "), `message` and a
// line end on standard error. The line is put together without allocating, so
// that running out of memory can still be reported, and goes out in one
// write when it fits, so that other writers on the same terminal do not cut it.
// Control bytes (from a file name or a comment) are shown as \xNN.
void say_error_line(std::string_view head, std::string_view message);

// "<head><problem>; usage: <usage>" on standard error; returns the usage status.
int usage_error(std::string_view head, std::string_view problem, std::string_view usage);

}  // namespace adductprep
