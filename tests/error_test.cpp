#include "formats/error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace adductprep {
namespace error_test {

// Every kind against the status the README's "Exit statuses" table gives
// for it, written out as numbers here so that a slip in either table shows.
TEST(Error, EachKindEndsTheRunWithItsStatus) {
    struct Case {
        ErrorKind kind;
        int status;
    };
    const Case cases[] = {
        {ErrorKind::usage, 2},             {ErrorKind::permission_denied, 9}, {ErrorKind::end_of_file, 24},
        {ErrorKind::no_directory, 29},     {ErrorKind::syntax, 59},           {ErrorKind::conversion, 64},
        {ErrorKind::unreadable_input, 65}, {ErrorKind::program_missing, 69},  {ErrorKind::internal, 70},
        {ErrorKind::out_of_memory, 71},    {ErrorKind::foreign_manifest, 73}, {ErrorKind::file, 74},
    };
    static_assert(std::size(cases) == std::size(kind_statuses), "a kind without a case");
    for (const Case& c : cases) EXPECT_EQ(exit_status(c.kind), c.status) << static_cast<int>(c.kind);
}

TEST(Error, ANewErrorIsUnreadableInputWithNothingElseSet) {
    const Error error{42, "bad"};
    EXPECT_EQ(error.line, 42);
    EXPECT_EQ(error.reason, "bad");
    EXPECT_EQ(exit_status(error.kind), 65);
    EXPECT_EQ(error.input, "");
    EXPECT_EQ(error.system_error, 0);
    EXPECT_FALSE(error.reported);
}

// The heads the README quotes for the single-deck run and each command.
TEST(Error, MessageHeadNamesTheProgramAndTheCommand) {
    struct Case {
        std::string_view command;
        std::string_view head;
    };
    const Case cases[] = {
        {"", "adductprep: "},
        {"scan", "adductprep scan: "},
        {"collect", "adductprep collect: "},
        {"submit", "adductprep submit: "},
        {"report", "adductprep report: "},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(message_head(c.command).view()), c.head) << c.command;
    EXPECT_EQ(std::string(message_head().view()), "adductprep: ");
    static_assert(message_head("scan").view() == "adductprep scan: ", "built at compile time");
}

}  // namespace error_test
}  // namespace adductprep
