#include "io/file_batch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/status.hpp"

namespace adductprep {

namespace {

Error batch_file_error(const std::string& path, std::string_view what, int error) {
    return Error{0, "can not " + std::string(what) + " '" + path + "': " + std::strerror(error), ErrorKind::file, path,
                 error};
}

bool is_name_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_temporary_of(std::string_view entry, bool (*ours)(std::string_view name)) {
    // "." + NAME + "." + six letters or digits (atomic_file's random suffix).
    constexpr std::size_t suffix = 6;
    if (entry.size() < suffix + 3 || entry.front() != '.' || entry[entry.size() - suffix - 1] != '.') return false;
    for (std::size_t i = entry.size() - suffix; i < entry.size(); ++i)
        if (!is_name_letter(entry[i])) return false;
    return ours(entry.substr(1, entry.size() - suffix - 2));
}

std::size_t remove_dead_temporaries(const std::string& folder, bool (*ours)(std::string_view name)) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    std::size_t removed = 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (is_temporary_of(entry->d_name, ours)) names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // Only a regular file: a temporary is never anything else.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<Error> stage_file(FileBatch& batch, std::string_view name, std::string_view content) {
    const std::string path = batch.folder + "/" + std::string(name);
    // As for a single file: a file this user may not write is not replaced
    // behind its back.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return batch_file_error(path, "replace", EACCES);
    }
    std::string temporary;
    // Permission bits as for every file the program writes: 0666 less the umask.
    const int fd = open_batch_temporary(path, 0666, temporary);
    if (fd < 0) return batch_file_error(path, "create a temporary file for", errno);
    int error = 0;
    if (!write_all(fd, content, error)) {
        close_and_remove(fd, temporary);
        return batch_file_error(path, "write", error);
    }
    if (::close(fd) != 0) {
        error = errno;
        close_and_remove(-1, temporary);
        return batch_file_error(path, "write", error);
    }
    batch.staged.emplace_back(std::move(temporary), path);
    return std::nullopt;
}

std::optional<Error> commit_files(FileBatch& batch) {
    if (batch.staged.empty()) return std::nullopt;
    const int folder = ::open(batch.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        discard_files(batch);
        return batch_file_error(batch.folder, "open the folder", error);
    }
    // One sync of the file system the folder is on makes every staged file
    // durable at once; since Linux 5.8 it also reports a failed write-back
    // of any of them, so a failure here is a failure of the whole batch.
    if (::syncfs(folder) != 0) {
        const int error = errno;
        ::close(folder);
        discard_files(batch);
        return batch_file_error(batch.folder, "flush the files of", error);
    }
    for (std::size_t i = 0; i < batch.staged.size(); ++i) {
        const auto& [temporary, path] = batch.staged[i];
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::close(folder);
            batch.staged.erase(batch.staged.begin(), batch.staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard_files(batch);
            return batch_file_error(path, "replace", error);
        }
    }
    batch.staged.clear();
    forget_batch_temporaries();
    const bool synced = ::fsync(folder) == 0;
    const int error = errno;
    ::close(folder);
    if (!synced) return batch_file_error(batch.folder, "flush the folder", error);
    return std::nullopt;
}

void discard_files(FileBatch& batch) {
    for (const auto& staged : batch.staged) close_and_remove(-1, staged.first);
    batch.staged.clear();
    forget_batch_temporaries();
}

}  // namespace adductprep
