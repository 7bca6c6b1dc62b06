#pragma once
// `submit --program` takes a command with its own arguments ("g16 -m=8GB"),
// split into words as a POSIX shell splits a simple command: blanks between
// words, '...' and "..." quoting, a backslash quoting the next character.
// Nothing else of the shell is done: every word is then written quoted into
// the job script, so it reaches the program exactly as split here. What
// only a shell could do (";", "&", "|", "<", ">", "(", ")", "$", "`", a
// comment, wildcards) is refused: setting up the program's environment
// belongs in `submit --setup LINE`.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/error.hpp"

namespace adductprep {

std::variant<std::vector<std::string>, Error> split_command(std::string_view command);

}  // namespace adductprep
