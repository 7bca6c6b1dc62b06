// The one walker of every command line: option forms, values, operands,
// "--", help and version alone, and which problem is reported first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.hpp"

namespace adductprep {
namespace command_line_test {

// What a sample command took from its command line, as one line to compare.
struct Taken {
    std::string units = "kj";
    bool flag = false;
    std::string folder;
    std::vector<std::string> setups;
    std::vector<std::string> operands;

    std::string text() const {
        std::string line = "units=" + units + " flag=" + (flag ? "1" : "0") + " o=" + folder + " setup=";
        for (const auto& s : setups) line += "[" + s + "]";
        line += " operands=";
        for (const auto& s : operands) line += "[" + s + "]";
        return line;
    }
};

// A command with a checked value (--units), a flag with a short name
// (--flag, -f), a short valued option (-o), a collecting one (--setup) and
// any number of operands.
CommandLine sample(Taken& taken) {
    return CommandLine{
        .head = "adductprep sample: ",
        .usage = "sample usage",
        .alone_usage = "sample alone usage",
        .help = "sample help\n",
        .options = {{"--units", "", true,
                     [&taken](std::string_view value) -> std::optional<std::string> {
                         if (value != "kj" && value != "kcal") return "--units: '" + std::string(value) + "' is not kj or kcal";
                         taken.units = std::string(value);
                         return std::nullopt;
                     }},
                    {"--flag", "-f", false, setting(taken.flag)},
                    {"-o", "", true,
                     [&taken](std::string_view value) -> std::optional<std::string> {
                         taken.folder = std::string(value);
                         return std::nullopt;
                     }},
                    {"--setup", "", true,
                     [&taken](std::string_view value) -> std::optional<std::string> {
                         taken.setups.emplace_back(value);
                         return std::nullopt;
                     }}},
        .operand = [&taken](std::string_view argument) -> std::optional<std::string> {
            if (argument.empty()) return "an empty operand";
            taken.operands.emplace_back(argument);
            return std::nullopt;
        },
    };
}

struct Case {
    std::vector<std::string> arguments;  // after the program and command name
    std::string problem;                 // empty: none
    std::string taken_or_usage;          // Taken::text() when it runs, else the usage shown
};

Reading read(const CommandLine& line, const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"adductprep", "sample"};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    return read_command_line(line, static_cast<int>(argv.size()), argv.data(), 2);
}

constexpr const char* nothing = "units=kj flag=0 o= setup= operands=";

TEST(CommandLine, ArgumentsInOrder) {
    const Case cases[] = {
        {{}, "", nothing},
        // Both value forms for a long option; the short one only takes the next argument.
        {{"--units=kcal"}, "", "units=kcal flag=0 o= setup= operands="},
        {{"--units", "kcal"}, "", "units=kcal flag=0 o= setup= operands="},
        {{"-o", "x"}, "", "units=kj flag=0 o=x setup= operands="},
        {{"-o=x"}, "unexpected argument '-o=x'", "sample usage"},
        {{"-ox"}, "unexpected argument '-ox'", "sample usage"},
        // The value is split at the first '=' only, and may be empty.
        {{"--setup=a=b", "--setup="}, "", "units=kj flag=0 o= setup=[a=b][] operands="},
        {{"--units="}, "--units: '' is not kj or kcal", "sample usage"},
        // The next argument is the value whatever it looks like.
        {{"-o", "--flag"}, "", "units=kj flag=0 o=--flag setup= operands="},
        {{"--units", "--flag"}, "--units: '--flag' is not kj or kcal", "sample usage"},
        {{"-o", "--"}, "", "units=kj flag=0 o=-- setup= operands="},
        // A missing value at the end.
        {{"--units"}, "--units needs a value", "sample usage"},
        {{"a", "-o"}, "-o needs a value", "sample usage"},
        // Flags: by either name, again and again, never with a value.
        {{"-f", "--flag"}, "", "units=kj flag=1 o= setup= operands="},
        {{"--flag=1"}, "unexpected argument '--flag=1'", "sample usage"},
        {{"-f=1"}, "unexpected argument '-f=1'", "sample usage"},
        // Repeated: a value replaces the earlier one, a collecting option keeps all.
        {{"--units", "kcal", "--units=kj", "--setup", "a", "--setup", "b"}, "", "units=kj flag=0 o= setup=[a][b] operands="},
        // Options after operands, and operands after options.
        {{"a", "--flag", "b"}, "", "units=kj flag=1 o= setup= operands=[a][b]"},
        // "-" is an operand; "--" ends the options, a second one is an operand.
        {{"-"}, "", "units=kj flag=0 o= setup= operands=[-]"},
        {{"--", "--flag", "-h", "--"}, "", "units=kj flag=0 o= setup= operands=[--flag][-h][--]"},
        {{"-f", "--", "-f"}, "", "units=kj flag=1 o= setup= operands=[-f]"},
        // The operand's own check.
        {{""}, "an empty operand", "sample usage"},
        {{"--", ""}, "an empty operand", "sample usage"},
        // Unknown options, shown on one line.
        {{"--bogus"}, "unexpected argument '--bogus'", "sample usage"},
        {{"-x"}, "unexpected argument '-x'", "sample usage"},
        {{"---"}, "unexpected argument '---'", "sample usage"},
        {{"--=x"}, "unexpected argument '--=x'", "sample usage"},
        {{"--a\nb"}, "unexpected argument '--a?b'", "sample usage"},
        {{"--FLAG"}, "unexpected argument '--FLAG'", "sample usage"},
        {{"--fla"}, "unexpected argument '--fla'", "sample usage"},
        // No version here: --version is an unknown option.
        {{"--version"}, "unexpected argument '--version'", "sample usage"},
        // The first problem in the order of the arguments is the one reported.
        {{"--bogus", "--units", "mj"}, "unexpected argument '--bogus'", "sample usage"},
        {{"--units", "mj", "--bogus"}, "--units: 'mj' is not kj or kcal", "sample usage"},
        {{"--units", "mj", "--help"}, "--units: 'mj' is not kj or kcal", "sample usage"},
        {{"", "--bogus"}, "an empty operand", "sample usage"},
        // Help goes alone, with its own usage; -h is --help.
        {{"--help", "x"}, "--help goes alone", "sample alone usage"},
        {{"x", "-h"}, "--help goes alone", "sample alone usage"},
        {{"-h", "-h"}, "--help goes alone", "sample alone usage"},
        {{"--help=x"}, "unexpected argument '--help=x'", "sample usage"},
        // After "--", or as a value, it is no help.
        {{"--", "--help"}, "", "units=kj flag=0 o= setup= operands=[--help]"},
        {{"-o", "-h"}, "", "units=kj flag=0 o=-h setup= operands="},
    };
    for (const Case& c : cases) {
        Taken taken;
        const CommandLine line = sample(taken);
        const Reading reading = read(line, c.arguments);
        std::string shown;
        for (const auto& a : c.arguments) shown += "[" + a + "]";
        EXPECT_TRUE(reading.print.empty()) << shown;
        EXPECT_EQ(reading.problem.value_or(""), c.problem) << shown;
        EXPECT_EQ(reading.problem ? std::string(reading.usage) : taken.text(), c.taken_or_usage) << shown;
    }
}

TEST(CommandLine, HelpAndVersionPrintTheirText) {
    Taken taken;
    CommandLine line = sample(taken);
    line.version = "sample 1.0\n";
    for (const auto& [argument, text] : {std::pair{"--help", "sample help\n"}, {"-h", "sample help\n"},
                                         {"--version", "sample 1.0\n"}}) {
        const Reading reading = read(line, {argument});
        EXPECT_FALSE(reading.problem) << argument;
        EXPECT_EQ(reading.print, text) << argument;
    }
    EXPECT_EQ(taken.text(), nothing) << "help and version set nothing";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--version", "-h"}, {"-f", "--version"}}) {
        const Reading reading = read(line, arguments);
        EXPECT_EQ(reading.problem.value_or(""), "--version goes alone");
        EXPECT_EQ(reading.usage, "sample alone usage");
        EXPECT_TRUE(reading.print.empty());
    }
    EXPECT_EQ(read(line, {"--help", "--version"}).problem.value_or(""), "--help goes alone");
}

// A command without "--" and with its own words for the walker's problems.
TEST(CommandLine, CommandsOwnWords) {
    const Case cases[] = {
        {{"--"}, "unknown option '--'", "sample usage"},
        {{"a", "--", "b"}, "unknown option '--'", "sample usage"},
        {{"-"}, "", "units=kj flag=0 o= setup= operands=[-]"},
        {{"--units"}, "unexpected argument '--units'", "sample usage"},
        {{"--bogus=x"}, "unknown option '--bogus=x'", "sample usage"},
    };
    for (const Case& c : cases) {
        Taken taken;
        CommandLine line = sample(taken);
        line.double_dash_ends_options = false;
        line.unknown_option = "unknown option '%'";
        line.missing_value = "unexpected argument '%'";
        const Reading reading = read(line, c.arguments);
        EXPECT_EQ(reading.problem.value_or(""), c.problem) << c.arguments.front();
        EXPECT_EQ(reading.problem ? std::string(reading.usage) : taken.text(), c.taken_or_usage) << c.arguments.front();
    }
}

// The folder operand of collect, submit and report.
TEST(CommandLine, OneFolder) {
    std::optional<std::string> folder;
    const TakeValue take = one_folder(folder);
    EXPECT_EQ(take("").value_or(""), "unexpected argument ''");
    EXPECT_FALSE(folder);
    EXPECT_FALSE(take("out"));
    EXPECT_EQ(folder.value_or(""), "out");
    EXPECT_EQ(take("other").value_or(""), "unexpected argument 'other'");
    EXPECT_EQ(folder.value_or(""), "out");
}

}  // namespace command_line_test
}  // namespace adductprep
