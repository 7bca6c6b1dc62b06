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
    std::string buffer;        // bytes read and not yet handed out
    std::size_t pos = 0;       // start of the next unread line in `buffer`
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

}  // namespace adductprep
