#include "text/line_source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/memory_hints.hpp"

namespace adductprep {

namespace {

constexpr std::size_t read_size = std::size_t{1} << 20;
// The first read is small, so a short deck is read without touching a
// megabyte of fresh memory; later reads take about a megabyte at a time.
constexpr std::size_t first_read_size = std::size_t{1} << 16;

// Reads more bytes after the unread ones; false at end of input (a read
// error counts as the end: the deck then stops with end of file). The buffer
// only grows, and only for a line longer than half of it, so its bytes are
// cleared once and not before every read.
bool read_more(LineSource& source) {
    if (source.fd < 0 || source.at_end) return false;
    const std::size_t unread = source.end - source.pos;
    if (source.pos > 0) {
        std::memmove(source.buffer.data(), source.buffer.data() + source.pos, unread);
        source.pos = 0;
        source.end = unread;
    }
    std::size_t size = source.buffer.empty() ? first_read_size : std::max(source.buffer.size(), read_size);
    while (size - unread < size / 2) size *= 2;
    if (size != source.buffer.size()) {
        source.buffer.reserve(size);
        make_resident(source.buffer.data() + source.buffer.size(), size - source.buffer.size());
        source.buffer.resize(size);
    }
    ssize_t got;
    do {
        got = ::read(source.fd, source.buffer.data() + unread, size - unread);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        source.at_end = true;
        return false;
    }
    source.end = unread + static_cast<std::size_t>(got);
    return true;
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
    source.end = source.buffer.size();
    source.at_end = true;
    return source;
}

std::optional<std::size_t> bytes_left(const LineSource& source) {
    const std::size_t buffered = source.end - source.pos;
    if (source.fd < 0 || source.at_end) return buffered;
    struct stat info {};
    if (::fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const off_t offset = ::lseek(source.fd, 0, SEEK_CUR);
    if (offset < 0 || offset > info.st_size) return std::nullopt;
    return buffered + static_cast<std::size_t>(info.st_size - offset);
}

std::optional<std::string_view> next_line(LineSource& source) {
    std::size_t searched = source.pos;
    for (;;) {
        const char* begin = source.buffer.data();
        const void* nl = std::memchr(begin + searched, '\n', source.end - searched);
        if (nl != nullptr) {
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - begin);
            std::string_view line(begin + source.pos, end - source.pos);
            source.pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++source.lines_read;
            return line;
        }
        const std::size_t unsearched = source.end - source.pos;
        if (!read_more(source)) break;
        searched = source.pos + unsearched;  // read_more moved the unread bytes to the front
    }
    if (source.pos >= source.end) return std::nullopt;
    // Last line without a line feed.
    std::string_view line(source.buffer.data() + source.pos, source.end - source.pos);
    source.pos = source.end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++source.lines_read;
    return line;
}

}  // namespace adductprep
