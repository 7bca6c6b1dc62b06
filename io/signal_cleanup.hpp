#pragma once
// What SIGINT, SIGTERM, SIGHUP or SIGPIPE must undo before the program dies,
// besides the temporary files of atomic_file.hpp: the child programs it
// started to work for it (xtb) are killed and waited for, and the private
// scratch folders they worked in are removed with all in them.
//
// Several threads make folders and start children at once, and the signal
// may land on any of them. Every change to what is recorded happens inside
// a CleanupSection: the thread blocks the signals, and the handler, once it
// has said the program is stopping, waits until no thread is inside one
// before it looks. A thread that enters a section after that never leaves
// it: the program is about to die and must not make anything new.
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace adductprep {

class CleanupSection {
public:
    CleanupSection();
    ~CleanupSection();
    CleanupSection(const CleanupSection&) = delete;
    CleanupSection& operator=(const CleanupSection&) = delete;
    // The thread's signal mask before the section: a child started inside
    // one must get this one, not the blocked one.
    const sigset_t& previous_mask() const { return previous_; }

private:
    sigset_t previous_{};
};

struct ScratchFolder {
    std::string path;
    std::size_t slot = 0;  // where it is recorded
};

// Makes a new private folder "PARENT/PREFIX-XXXXXX" (mode 0700) and records
// it; nothing, with errno set, when it can not be made or recorded.
std::optional<ScratchFolder> make_scratch_folder(const std::string& parent, std::string_view prefix);

// Removes a folder made by make_scratch_folder, with all in it, and forgets it.
void remove_scratch_folder(const ScratchFolder& folder);

// Records a child to kill when a signal stops the program; call inside the
// section that started it. False when there is no room left to record it.
bool record_child(pid_t child);

// Forgets a child that has ended, before it is reaped (so that its process
// id can not be taken by another process while it is still recorded).
void forget_child(pid_t child);

// From the signal handler (async-signal-safe): kills the recorded children,
// waits until they are gone and removes the recorded scratch folders.
void stop_children_and_remove_scratch() noexcept;

}  // namespace adductprep
