#include "workflow/command_words.hpp"

#include "formats/text.hpp"

namespace adductprep {

namespace {

// A command the user gave as an option value: a problem with it is a usage error.
Error problem(std::string reason) { return Error{.reason = std::move(reason), .kind = ErrorKind::usage}; }

Error shell_only(char c) {
    return problem(std::string("'") + c + "' is for a shell, and the program is never run through one");
}

}  // namespace

std::variant<std::vector<std::string>, Error> split_command(std::string_view command) {
    for (const char c : command) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) return problem("it holds a line end or a control byte");
    }
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
        while (at < command.size() && is_blank(command[at])) ++at;
        if (at == command.size()) break;
        if (command[at] == '#') return shell_only('#');
        // "~/" starting the program's path is taken as the home folder; any
        // other tilde a shell would expand is refused.
        if (command[at] == '~' && (!words.empty() || at + 1 == command.size() || command[at + 1] != '/'))
            return shell_only('~');
        std::string word;
        while (at < command.size() && !is_blank(command[at])) {
            const char c = command[at++];
            if (c == '\'') {
                const auto close = command.find('\'', at);
                if (close == std::string_view::npos) return problem("an apostrophe is not closed");
                word.append(command.substr(at, close - at));
                at = close + 1;
            } else if (c == '"') {
                for (;;) {
                    if (at == command.size()) return problem("a quotation mark is not closed");
                    const char q = command[at++];
                    if (q == '"') break;
                    if (q == '$' || q == '`') return shell_only(q);
                    if (q == '\\' && at < command.size() &&
                        std::string_view("\"\\$`").find(command[at]) != std::string_view::npos) {
                        word += command[at++];
                    } else {
                        word += q;
                    }
                }
            } else if (c == '\\') {
                if (at == command.size()) return problem("a backslash ends it");
                word += command[at++];
            } else if (std::string_view(";&|<>()$`*?[").find(c) != std::string_view::npos) {
                return shell_only(c);
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    if (words.empty() || words.front().empty()) return problem("it names no program");
    const std::string& program = words.front();
    const auto equals = program.find('=');
    if (equals != std::string::npos && program.substr(0, equals).find('/') == std::string::npos)
        return problem("'" + program + "' would set a variable in a shell");
    return words;
}

}  // namespace adductprep
