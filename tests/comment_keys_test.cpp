// Per-molecule settings in the XYZ comment line: sites=... taken out, every
// other word (key=value or not) kept as the comment.
#include <gtest/gtest.h>

#include "formats/comment_keys.hpp"

namespace adductprep {
namespace comment_keys_test {

TEST(CommentKeys, SitesTakenOutOtherWordsKept) {
    const struct {
        const char* comment;
        const char* text;
        std::optional<std::string> sites;
    } cases[] = {
        {"pyridine", "pyridine", std::nullopt},
        {"pyridine sites=1", "pyridine", "1"},
        {"sites=4,7 acetic  acid", "acetic acid", "4,7"},
        {"water\tsites=all", "water", "all"},
        // Words of other programs stay: an energy, an extended-XYZ key.
        {"E=-76.4 pbc=\"F F F\"", "E=-76.4 pbc=\"F F F\"", std::nullopt},
        {"mysites=3", "mysites=3", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = read_comment_keys(c.comment);
        ASSERT_TRUE(std::holds_alternative<CommentKeys>(read)) << c.comment;
        EXPECT_EQ(std::get<CommentKeys>(read).text, c.text) << c.comment;
        EXPECT_EQ(std::get<CommentKeys>(read).sites, c.sites) << c.comment;
    }
    for (const char* bad : {"x sites=1 sites=2", "x sites="}) {
        EXPECT_TRUE(std::holds_alternative<Error>(read_comment_keys(bad))) << bad;
    }
}

}  // namespace comment_keys_test
}  // namespace adductprep
