#pragma once
// The one error value of the program: what kind of failure (which sets the
// exit status, formats/exit_status.hpp), the input it concerns, the line
// where that is known and the cause. Readers (the deck's and those of
// files) return it beside or instead of their result; the output-file
// functions throw it; the front end turns it into one line on standard
// error, headed by `message_head`, and the exit status.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/exit_status.hpp"

namespace adductprep {

struct Error {
    // `line` and `reason` come first so that a reader's problem reads
    // `Error{line, reason}`; a text that can not be read is the usual kind.
    long line = 0;          // 1-based line of the input where the fault is; 0 where none applies
    // The cause, without the program's name. Where the message is made where
    // the error arises (the deck reader, the file writers) it is the whole
    // message after the head, naming the input and the line itself.
    std::string reason{};
    ErrorKind kind = ErrorKind::unreadable_input;
    std::string input{};    // the file or stream concerned, where the caller needs it apart
    int system_error = 0;   // errno of the failing call; 0 when the system reported nothing
    bool reported = false;  // already on standard error (the output-file functions write it as they stop)
};

// The head of every line the program writes on standard error: the
// program's name, then the command's when one runs ("adductprep: " for the
// single-deck run, "adductprep scan: " for scan). Built in place, without
// allocating, so that running out of memory can still be reported.
struct MessageHead {
    char text[32] = {};
    std::size_t size = 0;
    constexpr std::string_view view() const { return {text, size}; }
    constexpr operator std::string_view() const { return view(); }
};

inline constexpr std::string_view program_name = "adductprep";

constexpr MessageHead message_head(std::string_view command = {}) {
    MessageHead head;
    const auto put = [&head](std::string_view part) {
        for (const char c : part) {
            if (head.size == sizeof head.text) throw "a command name too long for a message head";
            head.text[head.size++] = c;
        }
    };
    put(program_name);
    if (!command.empty()) {
        put(" ");
        put(command);
    }
    put(": ");
    return head;
}

}  // namespace adductprep
