#pragma once
// Destinations of lines: standard output, standard error and the files a run
// creates. Text collects in a buffer and goes out in chunks of about 1 MiB,
// so a million-atom job file streams at close to the disk's speed.
#include <cstddef>
#include <string>

namespace adductprep {

struct Sink {
    int fd = -1;          // descriptor to write to; -1 keeps everything in `text`
    std::string text;     // bytes not yet written (all bytes when fd is -1)
    int error = 0;        // errno of the first failed write, 0 while all went well
};

inline constexpr std::size_t chunk_size = std::size_t{1} << 20;

Sink sink_to_fd(int fd);

// Writes out what has collected once it reaches a chunk.
void flush_if_full(Sink& sink);

// Writes out everything collected; false when this or an earlier write failed.
bool flush(Sink& sink);

}  // namespace adductprep
