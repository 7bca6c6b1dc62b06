#pragma once
// Standard input as a sequence of lines, read on demand: an interactive or
// endless input is read only as far as the deck needs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace adductprep {

struct LineSource {
    int fd = -1;               // descriptor to read more from; -1: `buffer` is the whole input
    std::string buffer;        // bytes read, those from `pos` to `end` not yet handed out
    std::size_t pos = 0;       // start of the next unread line in `buffer`
    std::size_t end = 0;       // end of the bytes read; the rest of `buffer` is room for the next read
    bool at_end = false;       // the descriptor has reported end of input
    long lines_read = 0;       // lines handed out so far, for diagnostics
};

LineSource lines_from_fd(int fd);
LineSource lines_from_text(std::string text);

// The next line without its line end, or nothing at end of input. A carriage
// return just before a line feed (or at the very end of the input) belongs to
// the line end, so decks saved with CR LF read like any other. The view stays
// valid until the next call.
std::optional<std::string_view> next_line(LineSource& source);

// How many bytes of input are left to hand out, when that is known: for text
// in memory and for a regular file. Nothing for a pipe or a terminal.
std::optional<std::size_t> bytes_left(const LineSource& source);

}  // namespace adductprep
