#pragma once
// Reading a Gaussian output from disk: once, front to back, in blocks of
// 128 KiB, so memory stays the block and the head of one line whatever the
// size of the file.
#include <string>
#include <variant>
#include <vector>

#include "qm/gaussian/output_log.hpp"

namespace adductprep {

// Why an output could not be read.
struct OutputFileError {
    int error = 0;             // errno of opening or reading; 0 when `not_regular`
    bool not_regular = false;  // a folder, a FIFO, a device: never read as an output
};

// `buffer` is the caller's, reused from file to file: a fresh block for
// every output would cost a page fault for every 4 KiB read.
std::variant<OutputLog, OutputFileError> read_output_log_file(const std::string& path, std::vector<char>& buffer);

}  // namespace adductprep
