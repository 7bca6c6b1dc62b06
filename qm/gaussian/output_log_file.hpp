#pragma once
// Reading a Gaussian output from disk: once, front to back, in blocks of
// 128 KiB, so memory stays the block and the head of one line whatever the
// size of the file.
#include <string>
#include <variant>
#include <vector>

#include "formats/error.hpp"
#include "qm/gaussian/output_log.hpp"

namespace adductprep {

// An output that can not be read gives an error with the path as its input,
// the errno of opening or reading (0 for a folder, a FIFO or a device, never
// read as an output) and as reason the system's text or "not a regular file".
// `buffer` is the caller's, reused from file to file: a fresh block for
// every output would cost a page fault for every 4 KiB read.
std::variant<OutputLog, Error> read_output_log_file(const std::string& path, std::vector<char>& buffer);

}  // namespace adductprep
