#include "io/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/status.hpp"

namespace adductprep {

std::optional<Error> take_lock(const std::string& path, FolderLock& lock) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int error = errno;
            return Error{0, "can not create the lock file '" + path + "': " + std::strerror(error),
                         error == EACCES ? ErrorKind::permission_denied : ErrorKind::file, path, error};
        }
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            return Error{0, "can not lock '" + path + "': " + std::strerror(error), ErrorKind::file, path, error};
        }
        // The holder before us removes the file as it lets go: locked, but
        // on a file no longer at the name, we start again.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lock.path = path;
            lock.fd = fd;
            return std::nullopt;
        }
        ::close(fd);
    }
}

void release_lock(FolderLock& lock) {
    if (lock.fd < 0) return;
    ::unlink(lock.path.c_str());
    ::close(lock.fd);
    lock.fd = -1;
}

}  // namespace adductprep
