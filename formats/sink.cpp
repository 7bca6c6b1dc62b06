/*
 * Buffers output and writes it to a descriptor. flush_if_full sends text out once about a chunk
 * has collected, and flush sends the rest. After the first failed write, `error` keeps that errno,
 * and later flushes drop their text without writing.
 */
#include "formats/sink.hpp"

#include <unistd.h>

#include <cerrno>


namespace adductprep {

namespace {

bool write_all(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        // A partial write moves on and writes the rest. A call interrupted by a signal is retried.
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

Sink sink_to_fd(int fd) {
    Sink sink;
    sink.fd = fd;
    // The extra 4096 bytes let the buffer pass the chunk size by a line before flushing, without
    // growing.
    sink.text.reserve(chunk_size + 4096);
    return sink;
}

void flush_if_full(Sink& sink) {
    if (sink.fd >= 0 && sink.text.size() >= chunk_size) flush(sink);
}

bool flush(Sink& sink) {
    if (sink.fd >= 0 && !sink.text.empty()) {
        // Text is cleared even when nothing is written, so a failed sink does not grow without
        // bound.
        if (sink.error == 0) write_all(sink.fd, sink.text.data(), sink.text.size(), sink.error);
        sink.text.clear();
    }
    return sink.error == 0;
}

}  // namespace adductprep
