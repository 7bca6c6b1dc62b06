// submit --program: a command split into words as a shell splits a simple
// command, and refused where only a shell could carry it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "workflow/command_words.hpp"

namespace adductprep {
namespace command_words_test {

// Each case gives a command and the words split_command must return: quotes and backslashes are
// undone and runs of blanks separate words, while "~/", "a=b" and "./" stay literal text.
TEST(CommandWords, SplitLikeAShell) {
    const struct {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {"g16", {"g16"}},
        {"  g16\t-m=8GB  ", {"g16", "-m=8GB"}},
        {"/opt/g16/g16 -p=8 -m=8GB", {"/opt/g16/g16", "-p=8", "-m=8GB"}},
        {"'/opt/my g16/g16' x", {"/opt/my g16/g16", "x"}},
        {"\"/opt/my g16/g16\" \"it's\"", {"/opt/my g16/g16", "it's"}},
        {"my\\ g16 a\\;b", {"my g16", "a;b"}},
        {"g16 'a;b' \"c|d\" ''", {"g16", "a;b", "c|d", ""}},
        {"g16 \"q\\\"uote\"", {"g16", "q\"uote"}},
        {"~/bin/g16", {"~/bin/g16"}},
        {"g16 a=b", {"g16", "a=b"}},
        {"./g16", {"./g16"}},
    };
    // A split holds either the word vector or an Error, and ASSERT stops the test at the first
    // command that gives an Error.
    for (const auto& c : cases) {
        const auto split = split_command(c.command);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(split)) << c.command;
        EXPECT_EQ(std::get<std::vector<std::string>>(split), c.words) << c.command;
    }
}

// The same splits as bash makes of them (bash only splits here: no command runs).
TEST(CommandWords, AgreesWithBash) {
    // Each command is put unquoted into a bash for-loop so bash does the splitting; set -f turns
    // off globbing, and each word is printed in angle brackets.
    for (const std::string command : {"g16 -m=8GB", "'/opt/my g16/g16' \"it's\" a\\ b", "x \"a\\\\b\" 'c\\d'"}) {
        const auto split = split_command(command);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(split)) << command;
        std::string joined;
        for (const auto& word : std::get<std::vector<std::string>>(split)) joined += "<" + word + ">";
        const std::string script = "set -f; for w in " + command + "; do printf '<%s>' \"$w\"; done";
        // The script is wrapped in single quotes for the shell that popen starts, with each inner
        // quote written as '\'' so that, e.g., '<%s>' survives unchanged.
        std::string quoted = "'";
        for (const char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        FILE* pipe = ::popen(("bash -c " + quoted).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        EXPECT_EQ(joined, out) << command;
    }
}

// Each command needs something only a shell provides, paired with a fragment its Error reason must
// contain.
TEST(CommandWords, RefusesWhatOnlyAShellCouldDo) {
    const struct {
        const char* command;
        const char* reason_part;
    } cases[] = {
        {"module load g16; g16", "';'"},
        {"g16 && echo", "'&'"},
        {"g16 | tee", "'|'"},
        {"g16 < x", "'<'"},
        {"g16 > x", "'>'"},
        {"g16 $HOME", "'$'"},
        {"g16 \"$HOME\"", "'$'"},
        {"g16 `id`", "'`'"},
        {"g16 $(id)", "'$'"},
        {"g16 *.com", "'*'"},
        {"g16 # comment", "'#'"},
        {"g16 ~other", "'~'"},
        {"GAUSS_SCRDIR=/tmp g16", "variable"},
        {"g16 'open", "not closed"},
        {"g16 \"open", "not closed"},
        {"g16\nrm", "line end"},
        {"", "no program"},
        {"   ", "no program"},
        {"''", "no program"},
    };
    // The refusal is checked first, then that the reason names its cause; the full reason is
    // printed on failure.
    for (const auto& c : cases) {
        const auto split = split_command(c.command);
        ASSERT_TRUE(std::holds_alternative<Error>(split)) << c.command;
        EXPECT_NE(std::get<Error>(split).reason.find(c.reason_part), std::string::npos)
            << c.command << ": " << std::get<Error>(split).reason;
    }
}

}  // namespace command_words_test
}  // namespace adductprep
