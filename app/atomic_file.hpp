#pragma once
// Files that appear complete or not at all: written to a temporary file in
// the same folder, flushed to disk, then renamed over the target.
#include <optional>
#include <string>
#include <string_view>

namespace adductprep {

struct FileError {
    int status;           // 29 no such folder, 9 permission denied, 74 anything else
    std::string message;  // names the path and the system's reason
};

// Replaces `path` with `content`; on failure nothing is left behind and the
// old file, if any, is untouched.
std::optional<FileError> write_file_atomically(const std::string& path, std::string_view content);

}  // namespace adductprep
