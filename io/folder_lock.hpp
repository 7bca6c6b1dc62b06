#pragma once
// An exclusive lock on a file of a folder, for the runs that read, change
// and write back a shared file (scans merging rows into one manifest.csv).
// flock(2) on a lock file beside it: the lock goes with the process, so a
// killed run never leaves the folder locked. The lock file is removed when
// the lock is released; a run that was waiting on the removed file notices
// and locks the new one, so two runs never both hold the lock.
#include <optional>
#include <string>

#include "io/atomic_file.hpp"

namespace adductprep {

struct FolderLock {
    std::string path;  // the lock file
    int fd = -1;
};

// Waits until `path` is locked by this process (created when missing).
std::optional<Error> take_lock(const std::string& path, FolderLock& lock);

// Removes the lock file and releases the lock; nothing when not held.
void release_lock(FolderLock& lock);

// Holds a lock for the life of the value.
struct HeldLock {
    FolderLock lock;
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { release_lock(lock); }
};

}  // namespace adductprep
