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

namespace {

// A control byte in a name (ESC, BEL, a carriage return) would act on the
// terminal that shows the message: it is shown as \xNN instead. The line is
// built in `line` when it fits, else sent in parts.
struct SafeLine {
    std::array<char, 4096> line;
    std::size_t used = 0;

    void put(std::string_view text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                constexpr char hex[] = "0123456789abcdef";
                const char shown[4] = {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
                for (const char s : shown) put_byte(s);
            } else {
                put_byte(c);
            }
        }
    }
    void put_byte(char c) {
        if (used == line.size()) flush();
        line[used++] = c;
    }
    void flush() {
        write_text(STDERR_FILENO, std::string_view(line.data(), used));
        used = 0;
    }
};

}  // namespace

void say_error_line(std::string_view head, std::string_view message) {
    SafeLine safe;
    safe.put(head);
    safe.put(message);
    if (safe.used == safe.line.size()) safe.flush();
    safe.line[safe.used++] = '\n';
    safe.flush();
}

int usage_error(std::string_view head, std::string_view problem, std::string_view usage) {
    say_error_line(head, std::string(problem) + "; usage: " + std::string(usage));
    return status_usage;
}

}  // namespace adductprep
