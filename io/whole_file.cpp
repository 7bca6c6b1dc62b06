#include "io/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace adductprep {

std::variant<std::string, int> read_all(int fd, std::size_t limit) {
    std::string content;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return content;
        if (static_cast<std::size_t>(got) > limit - content.size()) return EFBIG;
        content.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

std::variant<std::string, int> read_whole_file(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the type is
    // checked before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
    else if (error == 0 && !S_ISREG(info.st_mode)) error = not_a_regular_file;
    else if (error == 0 && static_cast<unsigned long long>(info.st_size) > limit) error = EFBIG;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    auto content = read_all(fd, limit);
    ::close(fd);
    return content;
}

std::string read_error_text(int error) {
    if (error == not_a_regular_file) return "not a regular file";
    if (error == EFBIG) return "larger than 1 GiB, the most this program reads";
    return std::strerror(error);
}

std::string joined_path(const std::string& dir, const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace adductprep
