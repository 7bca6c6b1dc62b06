#pragma once
// Reading a file whole, for the inputs that are small enough to hold at once
// (molecule files, the manifest, Gaussian outputs, job files).
#include <string>
#include <variant>

namespace adductprep {

// Everything left to read on `fd`, or the errno of a read that failed; `fd`
// stays open.
std::variant<std::string, int> read_all(int fd);

// The whole file at `path`, or the errno of opening or reading it.
std::variant<std::string, int> read_whole_file(const std::string& path);

}  // namespace adductprep
