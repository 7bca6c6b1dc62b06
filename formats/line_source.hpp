#pragma once
// Standard input as a sequence of lines, read on demand: an interactive or
// endless input is read only as far as the deck needs. Memory is bounded
// whatever the input: of a line longer than `line_limit` bytes only the
// first `line_limit` are kept, and the rest is skipped as it streams past.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace adductprep {

inline constexpr std::size_t line_limit = std::size_t{1} << 20;

struct LineSource {
    int fd = -1;               // descriptor to read more from; -1: `buffer` is the whole input
    std::string buffer;        // bytes read, those from `pos` to `end` not yet handed out
    std::size_t pos = 0;       // start of the next unread line in `buffer`
    std::size_t end = 0;       // end of the bytes read; the rest of `buffer` is room for the next read
    bool at_end = false;       // the descriptor has reported end of input (or an error)
    int read_error = 0;        // errno of a failed read, 0 while all reads went well
    bool cut = false;          // the line handed out last is longer than `line_limit`: only its start was shown
    bool skipping = false;     // the rest of that line is still to be skipped
    long lines_read = 0;       // lines handed out so far, for diagnostics
};

LineSource lines_from_fd(int fd);
LineSource lines_from_text(std::string text);

// The next line without its line end, or nothing at end of input or after a
// failed read (then `read_error` says why). A carriage return just before a
// line feed (or at the very end of the input) belongs to the line end, so
// decks saved with CR LF read like any other. A line longer than
// `line_limit` comes as its first `line_limit` bytes with `cut` set. The view
// stays valid until the next call.
std::optional<std::string_view> next_line(LineSource& source);

// How many bytes of input are left to hand out, when that is known: for text
// in memory and for a regular file. Nothing for a pipe or a terminal.
std::optional<std::size_t> bytes_left(const LineSource& source);

}  // namespace adductprep
