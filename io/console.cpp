#include "io/console.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "io/status.hpp"

namespace adductprep {

bool write_text(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

void say_error_line(std::string_view head, std::string_view message) {
    std::array<char, 4096> line;
    if (head.size() + message.size() < line.size()) {
        const auto end = std::copy(message.begin(), message.end(), std::copy(head.begin(), head.end(), line.begin()));
        *end = '\n';
        write_text(STDERR_FILENO, std::string_view(line.data(), static_cast<std::size_t>(end - line.begin()) + 1));
        return;
    }
    write_text(STDERR_FILENO, head);
    write_text(STDERR_FILENO, message);
    write_text(STDERR_FILENO, "\n");
}

int usage_error(std::string_view head, std::string_view problem, std::string_view usage) {
    say_error_line(head, std::string(problem) + "; usage: " + std::string(usage));
    return status_usage;
}

}  // namespace adductprep
