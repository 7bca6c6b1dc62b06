#include "qm/gaussian/output_log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace adductprep {

namespace {

// Measured (bench/README.md): blocks that stay in the processor's cache
// between the kernel's copy and the scan read faster than 1 MiB ones.
constexpr std::size_t block_size = std::size_t{128} << 10;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

Error unreadable(const std::string& path, int error) {
    return Error{0, std::strerror(error), ErrorKind::unreadable_input, path, error};
}

}  // namespace

std::variant<OutputLog, Error> read_output_log_file(const std::string& path, std::vector<char>& buffer) {
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the file
    // type is checked before anything is read.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return unreadable(path, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return unreadable(path, errno);
    if (!S_ISREG(info.st_mode)) return Error{0, "not a regular file", ErrorKind::unreadable_input, path};
    if (buffer.size() < block_size) buffer.resize(block_size);
    OutputLogReader reader;
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), block_size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable(path, errno);
        if (got == 0) break;
        read_output_block(reader, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    return finish_output_log(reader);
}

}  // namespace adductprep
