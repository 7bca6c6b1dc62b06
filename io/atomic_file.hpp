#pragma once
// Files that appear complete or not at all: written to a new temporary file
// beside the target (".NAME.XXXXXX", created exclusively, never through a
// symlink), flushed to disk, then renamed over the name. A reader sees the
// old file or the whole new one; a failure, or SIGINT, SIGTERM, SIGHUP or
// SIGPIPE during the write, leaves the old file as it was and removes the
// temporary. Only SIGKILL can leave a temporary behind.
//
// A character device, a FIFO or a socket named on purpose (/dev/stdout,
// /dev/null, a named pipe) can not be renamed over: it is written directly.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "formats/error.hpp"

namespace adductprep {

// A file being replaced, from start to finish.
struct ReplacedFile {
    std::string path;       // the name being replaced
    std::string temporary;  // the temporary file beside it; empty when `path` is written directly
    int fd = -1;            // where the text goes
    bool keep_mode = false; // an existing regular file: its permission bits go to the new one
    mode_t mode = 0;
};

// Opens the temporary file (or the device) for `path`. A directory at the
// name is refused, and so is an existing file this user may not write.
std::optional<Error> start_replacing(const std::string& path, ReplacedFile& file);

// Puts the written file in place. `write_error` is the errno of a write that
// failed (0 when every write went well): then, or when flushing or renaming
// fails, the temporary is removed and the old file stays.
std::optional<Error> finish_replacing(ReplacedFile& file, int write_error);

// Gives up: removes the temporary; the old file stays as it was.
void abandon_replacing(ReplacedFile& file);

// Removes the temporary file being written, if any: for a run that must stop
// where it is (out of memory) without leaving one behind.
void remove_pending_temporary();

// Installs the handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE (once; a
// signal the parent ignores stays ignored) that remove the temporaries, and
// kill the children and remove the scratch folders of signal_cleanup.hpp.
void prepare_signal_cleanup();

// ---- the pieces, for files renamed later (see file_batch.hpp) ----

// Creates a new temporary file beside `path`: ".NAME.XXXXXX" in the same
// folder, created exclusively (a name that exists, even a dangling symlink,
// is never opened), with `mode` less the umask. Returns the descriptor and
// sets `name`; -1 with errno set when no temporary could be created.
int open_temporary_beside(const std::string& path, mode_t mode, std::string& name);

// As open_temporary_beside, for a file batch: the temporary is also
// recorded, so that SIGINT, SIGTERM, SIGHUP or SIGPIPE remove it (with every
// other one recorded) before the program dies.
int open_batch_temporary(const std::string& path, mode_t mode, std::string& name);

// Forgets the recorded batch temporaries: they were renamed or removed.
void forget_batch_temporaries();

// Writes all of `content`, again after an interrupted write; false with the
// reason in `error` (ENOSPC for a write that wrote nothing).
bool write_all(int fd, std::string_view content, int& error);

// Closes `fd` (unless it is -1) and removes the temporary file `name`.
void close_and_remove(int fd, const std::string& name);

// Replaces `path` with `content`; on failure nothing is left behind and the
// old file, if any, is untouched.
std::optional<Error> write_file_atomically(const std::string& path, std::string_view content);

}  // namespace adductprep
