/*
 * Reads a whole output log a block at a time into an OutputLogReader and returns
 * finish_output_log's result. A failed open, fstat or read gives an OutputFileError carrying
 * errno, and anything but a regular file gives one with errno 0 and the flag set.
 */
#include "app/output_log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace adductprep {

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

// Closes the descriptor on every return path, the early error returns included.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::variant<OutputLog, OutputFileError> read_output_log_file(const std::string& path) {
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the file
    // type is checked before anything is read.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return OutputFileError{errno, false};
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return OutputFileError{errno, false};
    if (!S_ISREG(info.st_mode)) return OutputFileError{0, true};
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    // The buffer is left uninitialised; only the bytes each read returns are passed on.
    const auto buffer = std::make_unique_for_overwrite<char[]>(block_size);
    OutputLogReader reader;
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.get(), block_size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return OutputFileError{errno, false};
        if (got == 0) break;
        read_output_block(reader, std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    }
    return finish_output_log(reader);
}

}  // namespace adductprep
