#pragma once
// Reading a Gaussian output from disk: once, front to back, in blocks of
// 128 KiB, so memory stays the block and the head of one line whatever the
// size of the file.
#include <string>
#include <variant>
#include <vector>

#include "qm/gaussian/output_log.hpp"

namespace adductprep {

// `buffer` is the caller's, reused from file to file: a fresh block for
// every output would cost a page fault for every 4 KiB read.
std::variant<OutputLog, OutputFileError> read_output_log_file(const std::string& path, std::vector<char>& buffer);

}  // namespace adductprep
