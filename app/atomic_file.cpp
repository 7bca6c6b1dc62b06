/*
 * Writes a file so that readers see either the old content or the whole new content.
 * write_file_atomically has mkstemp create a hidden temporary beside the target, fills it with
 * write_all, fsyncs and closes it, then renames it over the path. Each failure after mkstemp
 * unlinks the temporary. Every error becomes a FileError whose status comes from status_for and
 * whose message carries strerror's text.
 */
#include "app/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/status.hpp"

namespace adductprep {

namespace {

int status_for(int error) {
    if (error == ENOENT || error == ENOTDIR) return status_no_directory;
    if (error == EACCES || error == EPERM || error == EROFS) return status_permission_denied;
    return status_file_error;
}

FileError file_error(const std::string& path, std::string_view what, int error) {
    return FileError{status_for(error), "can not " + std::string(what) + " '" + path + "': " + std::strerror(error)};
}

// "dir/name" -> "dir/.name.XXXXXX", the template mkstemp fills in.
std::vector<char> temporary_template(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
    // The terminating NUL is copied too, because mkstemp rewrites the X's in place in a C string;
    // a path without a slash gives ".name.XXXXXX" in the current folder.
    return std::vector<char>(name.c_str(), name.c_str() + name.size() + 1);
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t done = ::write(fd, content.data(), content.size());
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        // Without this, a zero-byte write would loop forever; setting ENOSPC gives the caller an
        // errno to report.
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace

std::optional<FileError> write_file_atomically(const std::string& path, std::string_view content) {
    if (path.empty() || path.back() == '/') return FileError{status_file_error, "can not write '" + path + "': not a file name"};
    std::vector<char> temporary = temporary_template(path);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return file_error(path, "create a temporary file for", errno);
    const auto give_up = [&](std::string_view what) {
        // errno is read first because close and unlink may change it.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.data());
        return file_error(path, what, error);
    };
    if (!write_all(fd, content)) return give_up("write");
    if (::fsync(fd) != 0) return give_up("write");
    // The descriptor is already closed on this path, so give_up, which would close it again, is
    // not used.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.data());
        return file_error(path, "write", error);
    }
    if (std::rename(temporary.data(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.data());
        return file_error(path, "replace", error);
    }
    return std::nullopt;
}

}  // namespace adductprep
