#include "io/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/signal_cleanup.hpp"
#include "io/status.hpp"
#include "formats/records.hpp"

namespace adductprep {

namespace {

// ---- the temporary file a signal must remove ----
//
// A signal handler can reach nothing but globals: the name of the temporary
// file being written lives here while it exists, in a fixed array (the
// handler may not allocate), and `pending` says whether it is set. Both
// change only while the signals below are blocked.
std::array<char, 4096> pending_name{};
volatile sig_atomic_t pending = 0;

constexpr std::array<int, 4> cleanup_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporaries of a file batch, not yet renamed: their names one after
// another, each ending in a NUL, in memory taken with malloc (never inside
// the handler). Changed only while the signals below are blocked.
struct PendingBatch {
    char* names = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
};
PendingBatch pending_batch;

extern "C" void remove_temporary_and_die(int signal_number) {
    stop_children_and_remove_scratch();
    if (pending != 0) ::unlink(pending_name.data());
    for (std::size_t at = 0; at < pending_batch.used; at += std::strlen(pending_batch.names + at) + 1)
        ::unlink(pending_batch.names + at);
    // Dies of the same signal, so that the parent sees what happened: the
    // handler was reset on entry and the signal is blocked until it returns.
    ::raise(signal_number);
}

// Once per process, whichever thread comes first; a signal the parent
// ignores stays ignored.
void install_cleanup_handlers() {
    static const bool installed = [] {
        for (const int signal_number : cleanup_signals) {
            struct sigaction current {};
            if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = remove_temporary_and_die;
            // Another of these signals waits until the cleanup is done.
            ::sigemptyset(&action.sa_mask);
            for (const int other : cleanup_signals) ::sigaddset(&action.sa_mask, other);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal_number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// Blocks the cleanup signals for the life of the value, so that the
// temporary file and its record in `pending_name` appear and disappear
// together.
struct SignalsBlocked {
    sigset_t previous{};
    SignalsBlocked() {
        sigset_t blocked;
        ::sigemptyset(&blocked);
        for (const int signal_number : cleanup_signals) ::sigaddset(&blocked, signal_number);
        ::sigprocmask(SIG_BLOCK, &blocked, &previous);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
};

void set_pending(const std::string& name) {
    if (name.size() >= pending_name.size()) return;  // longer than any path the system accepts
    std::memcpy(pending_name.data(), name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending = 1;
}

void clear_pending() {
    pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// ---- errors ----

ErrorKind kind_for(int error) {
    if (error == ENOENT || error == ENOTDIR) return ErrorKind::no_directory;
    if (error == EACCES || error == EPERM) return ErrorKind::permission_denied;
    return ErrorKind::file;
}

// The reason is the whole message: it names the path and the system's reason.
Error file_error(const std::string& path, std::string_view what, int error) {
    return Error{0, "can not " + std::string(what) + " '" + escape_control_bytes(path) + "': " + std::strerror(error),
                 kind_for(error), path, error};
}

// ---- what is at the name ----

enum class Target { new_file, replace, direct };

// A name for one of this process's own streams: written where it points.
bool names_own_stream(const std::string& path) {
    return path.starts_with("/dev/std") || path.starts_with("/dev/fd/") || path.starts_with("/proc/self/fd/");
}

bool is_stream(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Decides how `path` is written; an error for a name that must not be.
std::optional<Error> classify(const std::string& path, Target& target, struct stat& existing) {
    if (path.empty()) return file_error(path, "create", ENOENT);
    if (path.back() == '/') return file_error(path, "create", EISDIR);
    if (::lstat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT) return file_error(path, "create", errno);
        target = Target::new_file;
        return std::nullopt;
    }
    if (S_ISDIR(existing.st_mode)) return file_error(path, "create", EISDIR);
    if (is_stream(existing.st_mode)) {
        target = Target::direct;
        return std::nullopt;
    }
    if (S_ISLNK(existing.st_mode)) {
        target = Target::replace;
        if (names_own_stream(path)) {
            target = Target::direct;
            return std::nullopt;
        }
        // Only a link of this user's or the system's is followed, and only to
        // a device or a pipe; anyone else's link is replaced, never written
        // through.
        struct stat pointed {};
        const bool trusted = existing.st_uid == 0 || existing.st_uid == ::geteuid();
        if (trusted && ::stat(path.c_str(), &pointed) == 0) {
            if (S_ISDIR(pointed.st_mode)) return file_error(path, "create", EISDIR);
            if (is_stream(pointed.st_mode)) target = Target::direct;
        }
        return std::nullopt;
    }
    target = Target::replace;
    // A file this user may not write is not replaced behind its back.
    if (S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return file_error(path, "create", EACCES);
    }
    return std::nullopt;
}

// ---- the temporary file ----

// Six letters or digits for the temporary's name, different on each call.
std::string random_suffix() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long counter = 0;
    unsigned long long bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = static_cast<unsigned long long>(now.tv_nsec) * 6364136223846793005ULL +
               static_cast<unsigned long long>(::getpid()) * 1442695040888963407ULL;
    }
    bits += ++counter * 0x9e3779b97f4a7c15ULL;
    std::string suffix(6, 'x');
    for (char& c : suffix) {
        c = letters[bits % (sizeof letters - 1)];
        bits /= sizeof letters - 1;
    }
    return suffix;
}

// "dir/name" -> "dir/.name.XXXXXX"
std::string temporary_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, base) + "." + path.substr(base) + "." + random_suffix();
}

std::optional<Error> create_temporary(ReplacedFile& file) {
    install_cleanup_handlers();
    const SignalsBlocked blocked;
    std::string name;
    const int fd = open_temporary_beside(file.path, 0666, name);
    if (fd < 0) return file_error(file.path, "create", errno);
    file.fd = fd;
    file.temporary = std::move(name);
    set_pending(file.temporary);
    return std::nullopt;
}

void close_and_remove_temporary(ReplacedFile& file) {
    const SignalsBlocked blocked;
    close_and_remove(file.fd, file.temporary);
    file.fd = -1;
    file.temporary.clear();
    clear_pending();
}

std::optional<Error> finish_direct(ReplacedFile& file, int write_error) {
    if (::close(file.fd) != 0 && write_error == 0) write_error = errno;
    file.fd = -1;
    if (write_error != 0) return file_error(file.path, "write", write_error);
    return std::nullopt;
}

}  // namespace

int open_batch_temporary(const std::string& path, mode_t mode, std::string& name) {
    install_cleanup_handlers();
    const SignalsBlocked blocked;
    const std::size_t needed = pending_batch.used + path.size() + 16;
    if (needed > pending_batch.capacity) {
        const std::size_t capacity = std::max(needed, 2 * pending_batch.capacity);
        void* grown = std::realloc(pending_batch.names, capacity);
        if (grown == nullptr) {
            errno = ENOMEM;
            return -1;
        }
        pending_batch.names = static_cast<char*>(grown);
        pending_batch.capacity = capacity;
    }
    const int fd = open_temporary_beside(path, mode, name);
    if (fd < 0) return fd;
    if (pending_batch.used + name.size() + 1 > pending_batch.capacity) {
        // Longer than the room kept: the file is not registered, so it goes.
        close_and_remove(fd, name);
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(pending_batch.names + pending_batch.used, name.c_str(), name.size() + 1);
    pending_batch.used += name.size() + 1;
    return fd;
}

void forget_batch_temporaries() {
    const SignalsBlocked blocked;
    pending_batch.used = 0;
}

int open_temporary_beside(const std::string& path, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporary_name(path);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool write_all(int fd, std::string_view content, int& error) {
    while (!content.empty()) {
        const ssize_t done = ::write(fd, content.data(), content.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            error = done < 0 ? errno : ENOSPC;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

void close_and_remove(int fd, const std::string& name) {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
}

std::optional<Error> start_replacing(const std::string& path, ReplacedFile& file) {
    file = ReplacedFile{};
    file.path = path;
    Target target = Target::new_file;
    struct stat existing {};
    if (auto error = classify(path, target, existing)) return error;
    if (target == Target::direct) {
        file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (file.fd < 0) return file_error(path, "create", errno);
        return std::nullopt;
    }
    if (target == Target::replace && S_ISREG(existing.st_mode)) {
        file.keep_mode = true;
        file.mode = existing.st_mode & 0777;
    }
    return create_temporary(file);
}

std::optional<Error> finish_replacing(ReplacedFile& file, int write_error) {
    if (file.temporary.empty()) return finish_direct(file, write_error);
    const auto give_up = [&](std::string_view what, int error) {
        close_and_remove_temporary(file);
        return file_error(file.path, what, error);
    };
    if (write_error != 0) return give_up("write", write_error);
    if (file.keep_mode && ::fchmod(file.fd, file.mode) != 0) return give_up("write", errno);
    if (::fsync(file.fd) != 0) return give_up("write", errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return give_up("write", errno);
    const SignalsBlocked blocked;
    if (std::rename(file.temporary.c_str(), file.path.c_str()) != 0) return give_up("replace", errno);
    file.temporary.clear();
    clear_pending();
    return std::nullopt;
}

void abandon_replacing(ReplacedFile& file) {
    if (file.temporary.empty()) {
        if (file.fd >= 0) ::close(file.fd);
        file.fd = -1;
        return;
    }
    close_and_remove_temporary(file);
}

void prepare_signal_cleanup() { install_cleanup_handlers(); }

void remove_pending_temporary() {
    const SignalsBlocked blocked;
    if (pending != 0) ::unlink(pending_name.data());
    clear_pending();
}

std::optional<Error> write_file_atomically(const std::string& path, std::string_view content) {
    ReplacedFile file;
    if (auto error = start_replacing(path, file)) return error;
    int write_error = 0;
    write_all(file.fd, content, write_error);
    return finish_replacing(file, write_error);
}

}  // namespace adductprep
