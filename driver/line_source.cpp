#include "driver/line_source.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace adductprep {

namespace {

constexpr std::size_t read_size = std::size_t{1} << 20;

// Appends up to `read_size` more bytes; false at end of input (a read error
// counts as the end: the deck then stops with end of file).
bool read_more(LineSource& source) {
    if (source.fd < 0 || source.at_end) return false;
    if (source.pos > 0) {
        source.buffer.erase(0, source.pos);
        source.pos = 0;
    }
    const std::size_t old_size = source.buffer.size();
    source.buffer.resize(old_size + read_size);
    ssize_t got;
    do {
        got = ::read(source.fd, source.buffer.data() + old_size, read_size);
    } while (got < 0 && errno == EINTR);
    source.buffer.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0) source.at_end = true;
    return got > 0;
}

}  // namespace

LineSource lines_from_fd(int fd) {
    LineSource source;
    source.fd = fd;
    return source;
}

LineSource lines_from_text(std::string text) {
    LineSource source;
    source.buffer = std::move(text);
    source.at_end = true;
    return source;
}

std::optional<std::string_view> next_line(LineSource& source) {
    std::size_t searched = source.pos;
    for (;;) {
        const char* begin = source.buffer.data();
        const void* nl = std::memchr(begin + searched, '\n', source.buffer.size() - searched);
        if (nl != nullptr) {
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - begin);
            std::string_view line(begin + source.pos, end - source.pos);
            source.pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++source.lines_read;
            return line;
        }
        const std::size_t unsearched = source.buffer.size() - source.pos;
        if (!read_more(source)) break;
        searched = source.pos + unsearched;  // read_more moved the unread bytes to the front
    }
    if (source.pos >= source.buffer.size()) return std::nullopt;
    // Last line without a line feed.
    std::string_view line(source.buffer.data() + source.pos, source.buffer.size() - source.pos);
    source.pos = source.buffer.size();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++source.lines_read;
    return line;
}

}  // namespace adductprep
