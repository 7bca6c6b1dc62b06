#pragma once
// Reading a file whole, for the inputs that are small enough to hold at once
// (molecule files, the manifest, job files, xtb's outputs and cache entries).
// Only a regular file is read: a FIFO or a device (a link to /dev/zero) is
// refused before anything is read, so nothing waits for a writer or fills
// memory; and nothing larger than a limit is held.
#include <cstddef>
#include <string>
#include <variant>

namespace adductprep {

// The most read_whole_file and read_all hold: far beyond any manifest, job
// file or molecule file of the sizes the program can treat (a job file of
// 100,000 atoms is some 5 MB).
inline constexpr std::size_t largest_whole_file = std::size_t{1} << 30;

// What read_whole_file returns, besides an errno, for a path that is there
// but is not a regular file (nor a folder: that one is EISDIR). A file over
// the limit gives EFBIG.
inline constexpr int not_a_regular_file = -1;

// Everything left to read on `fd`, or the errno of a read that failed (EFBIG
// past `limit` bytes); `fd` stays open.
std::variant<std::string, int> read_all(int fd, std::size_t limit = largest_whole_file);

// The whole regular file at `path`, or the errno of opening or reading it
// (or not_a_regular_file).
std::variant<std::string, int> read_whole_file(const std::string& path, std::size_t limit = largest_whole_file);

// The reason read_whole_file or read_all gives for `error`, for a message:
// "not a regular file", "larger than 1 GiB, the most this program reads",
// or the system's text for the errno.
std::string read_error_text(int error);

// `name` in the folder `dir` ("jobs/x.com"; "jobs/" gives the same); an
// absolute `name` as it is.
std::string joined_path(const std::string& dir, const std::string& name);

}  // namespace adductprep
