#include "io/signal_cleanup.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "io/atomic_file.hpp"

namespace adductprep {

namespace {

// A signal handler can reach nothing but globals, may not allocate and may
// not take a lock: the records are fixed arrays of lock-free atomics. The
// number of slots bounds the folders and children alive at once, one per
// relaxation running; more than that simply go unrecorded.
constexpr std::size_t slot_count = 1024;

struct FolderSlot {
    std::atomic<int> state{0};      // free, taken (being filled or emptied) or recorded
    std::array<char, 4096> path{};  // PATH_MAX on Linux
};
constexpr int free_slot = 0;
constexpr int taken = 1;
constexpr int recorded = 2;
std::array<FolderSlot, slot_count> folders;
std::array<std::atomic<pid_t>, slot_count> children{};

// Threads inside a CleanupSection, and whether a handler has begun. Both
// sequentially consistent: a thread adds itself and then looks at
// `stopping`, the handler sets `stopping` and then looks at `inside`, so
// one of the two always sees the other.
std::atomic<int> inside{0};
std::atomic<int> stopping{0};

constexpr std::array<int, 4> section_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void pause_briefly() {
    struct timespec pause {0, 1'000'000};  // 1 ms
    ::nanosleep(&pause, nullptr);
}

// ---- removing a folder tree without allocating ----

// Removes everything in the open folder `fd`; subfolders to a depth of 8
// (xtb makes none; a deeper tree is left rather than the stack risked).
void empty_folder(int fd, int depth) noexcept {
    // Removing entries while reading the folder may make the reading skip
    // some: read it again from the start until a pass removes nothing.
    for (int pass = 0; pass < 4; ++pass) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return;
        bool removed = false;
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // struct linux_dirent64: inode (8 bytes), offset (8), record
                // length (2), type (1), then the name ending in a NUL.
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                at += length;
                if (length == 0) break;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                if (::unlinkat(fd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR || depth >= 8) continue;
                const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue;
                empty_folder(sub, depth + 1);
                ::close(sub);
                removed = ::unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
        if (!removed) return;
    }
}

void remove_tree(const char* path) noexcept {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        empty_folder(fd, 0);
        ::close(fd);
    }
    ::rmdir(path);
}

}  // namespace

CleanupSection::CleanupSection() {
    sigset_t blocked;
    ::sigemptyset(&blocked);
    for (const int signal_number : section_signals) ::sigaddset(&blocked, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    inside.fetch_add(1);
    if (stopping.load() == 0) return;
    // A handler is cleaning up on another thread and the program dies when
    // it is done: this thread makes nothing more and waits for the end.
    inside.fetch_sub(1);
    for (;;) ::pause();
}

CleanupSection::~CleanupSection() {
    inside.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::optional<ScratchFolder> make_scratch_folder(const std::string& parent, std::string_view prefix) {
    prepare_signal_cleanup();
    std::string name = parent + "/" + std::string(prefix) + "-XXXXXX";
    if (name.size() >= folders[0].path.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    const CleanupSection section;
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    for (std::size_t k = 0; k < folders.size(); ++k) {
        FolderSlot& slot = folders[k];
        int expected = free_slot;
        if (!slot.state.compare_exchange_strong(expected, taken)) continue;
        std::memcpy(slot.path.data(), name.c_str(), name.size() + 1);
        slot.state.store(recorded);
        return ScratchFolder{std::move(name), k};
    }
    // No room to record it: a folder no signal could remove is not made.
    ::rmdir(name.c_str());
    errno = EAGAIN;
    return std::nullopt;
}

void remove_scratch_folder(const ScratchFolder& folder) {
    const CleanupSection section;
    std::error_code ignored;
    std::filesystem::remove_all(folder.path, ignored);
    if (folder.slot < folders.size()) folders[folder.slot].state.store(free_slot);
}

bool record_child(pid_t child) {
    for (std::atomic<pid_t>& slot : children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, child)) return true;
    }
    return false;
}

void forget_child(pid_t child) {
    const CleanupSection section;
    for (std::atomic<pid_t>& slot : children) {
        pid_t mine = child;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

void stop_children_and_remove_scratch() noexcept {
    const int saved_errno = errno;
    stopping.store(1);
    // Lets every thread inside a section finish what it records (a folder
    // made, a child started, a file written); ten seconds at most.
    for (int waited = 0; inside.load() != 0 && waited < 10'000; ++waited) pause_briefly();
    for (std::atomic<pid_t>& slot : children)
        if (const pid_t child = slot.load(); child > 0) {
            // The child leads its own process group (io/child_process):
            // what it started goes too.
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
        }
    // A killed child may still be writing into its folder until it is gone.
    // It is not reaped here (its thread may be waiting for it); WNOWAIT
    // only waits for it to end, and a child already reaped says ECHILD.
    for (std::atomic<pid_t>& slot : children) {
        const pid_t child = slot.load();
        if (child <= 0) continue;
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    for (FolderSlot& slot : folders)
        if (slot.state.load() == recorded) remove_tree(slot.path.data());
    errno = saved_errno;
}

}  // namespace adductprep
