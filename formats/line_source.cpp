#include "formats/line_source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace adductprep {

namespace {

constexpr std::size_t read_size = std::size_t{1} << 20;
// The first read is small, so a short deck is read without touching a
// megabyte of fresh memory; later reads take about a megabyte at a time.
constexpr std::size_t first_read_size = std::size_t{1} << 16;

// Reads more bytes after the unread ones; false at end of input or when the
// read fails (`read_error` then holds the reason). The unread bytes are
// never much more than a line's limit, so the buffer stays within two
// megabytes; it only grows, so its bytes are cleared once and not before
// every read.
bool read_more(LineSource& source) {
    if (source.fd < 0 || source.at_end) return false;
    const std::size_t unread = source.end - source.pos;
    if (source.pos > 0) {
        std::memmove(source.buffer.data(), source.buffer.data() + source.pos, unread);
        source.pos = 0;
        source.end = unread;
    }
    std::size_t size = source.buffer.empty() ? first_read_size : std::max(source.buffer.size(), read_size);
    while (size - unread < std::min(size, read_size) / 2) size *= 2;
    if (size != source.buffer.size()) {
        source.buffer.resize(size);
    }
    ssize_t got;
    do {
        got = ::read(source.fd, source.buffer.data() + unread, size - unread);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        if (got < 0) source.read_error = errno;
        source.at_end = true;
        return false;
    }
    source.end = unread + static_cast<std::size_t>(got);
    return true;
}

// The first `line_limit` bytes of a longer line; the rest is skipped by the
// next call.
std::string_view cut_line(LineSource& source) {
    const std::string_view line(source.buffer.data() + source.pos, line_limit);
    source.pos += line_limit;
    source.cut = true;
    source.skipping = true;
    ++source.lines_read;
    return line;
}

// Passes over the rest of a cut line as it comes, holding none of it.
void skip_rest_of_line(LineSource& source) {
    source.skipping = false;
    for (;;) {
        const char* begin = source.buffer.data();
        const void* nl = std::memchr(begin + source.pos, '\n', source.end - source.pos);
        if (nl != nullptr) {
            source.pos = static_cast<std::size_t>(static_cast<const char*>(nl) - begin) + 1;
            return;
        }
        source.pos = source.end;
        if (!read_more(source)) return;
    }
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
    if (source.skipping) skip_rest_of_line(source);
    source.cut = false;
    std::size_t searched = source.pos;
    for (;;) {
        const char* begin = source.buffer.data();
        // A line feed is looked for no further than a CR LF past the limit.
        const std::size_t window = std::min(source.end, source.pos + line_limit + 2);
        const void* nl = std::memchr(begin + searched, '\n', window - searched);
        if (nl != nullptr) {
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - begin);
            std::string_view line(begin + source.pos, end - source.pos);
            source.pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++source.lines_read;
            if (line.size() > line_limit) {
                source.cut = true;
                line = line.substr(0, line_limit);
            }
            return line;
        }
        if (window - source.pos > line_limit + 1) return cut_line(source);
        const std::size_t unsearched = source.end - source.pos;
        if (!read_more(source)) break;
        searched = source.pos + unsearched;  // read_more moved the unread bytes to the front
    }
    // After a failed read the bytes before it are no line of their own.
    if (source.read_error != 0 || source.pos >= source.end) return std::nullopt;
    // Last line without a line feed.
    std::string_view line(source.buffer.data() + source.pos, source.end - source.pos);
    source.pos = source.end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++source.lines_read;
    return line;
}

}  // namespace adductprep
