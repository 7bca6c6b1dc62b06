// Standard input as lines: line ends (LF, CR LF, a CR at the very end),
// reading from a descriptor in chunks, and reading only as far as needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "text/line_source.hpp"

namespace adductprep {
namespace {

std::vector<std::string> all_lines(LineSource& source) {
    std::vector<std::string> lines;
    while (const auto line = next_line(source)) lines.emplace_back(*line);
    return lines;
}

TEST(LineSource, SplitsTextIntoLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},                // last line without a line feed
        {"a\n\n\nb\n", {"a", "", "", "b"}},  // empty lines are lines
        {"a\r\nb\r\n", {"a", "b"}},          // CR LF
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r", {"a", "b"}},              // a CR at the very end belongs to the line end
        {"a\rb\n", {"a\rb"}},                // any other CR is an ordinary character
        {"\ra\n", {"\ra"}},
        {"a\r\r\n", {"a\r"}},                // only the CR just before the LF goes
        {"  7 8 \t\n", {"  7 8 \t"}},        // blanks are kept for the reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        LineSource source = lines_from_text(c.text);
        EXPECT_EQ(all_lines(source), c.lines);
        EXPECT_EQ(source.lines_read, static_cast<long>(c.lines.size()));
        EXPECT_FALSE(next_line(source).has_value());  // stays at the end
    }
}

// A scratch file removed when the test ends.
struct TempFile {
    std::string path;
    int fd = -1;
    TempFile() {
        char name[] = "/tmp/adductprep-lines-XXXXXX";
        fd = ::mkstemp(name);
        path = name;
    }
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
    }
};

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The descriptor is read in chunks of 1 MiB: lines that straddle a chunk, a
// line longer than a chunk and a CR LF split between two chunks all come out
// whole.
TEST(LineSource, ReadsADescriptorAcrossChunks) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::vector<std::string> expected;
    std::string text;
    // Fill up to one byte before the chunk boundary, then put the CR as the
    // chunk's last byte and the LF as the next chunk's first.
    const std::string filler(chunk - 2, 'x');
    text += filler + "\r\n";
    expected.push_back(filler);
    const std::string long_line(chunk + chunk / 2, 'y');  // longer than a chunk
    text += long_line + "\n";
    expected.push_back(long_line);
    for (int i = 0; i < 50000; ++i) {
        const std::string line = "line " + std::to_string(i);
        text += line + (i % 2 == 0 ? "\n" : "\r\n");
        expected.push_back(line);
    }
    text += "last\r";  // no line feed, a CR at the very end
    expected.push_back("last");

    TempFile file;
    ASSERT_GE(file.fd, 0);
    ASSERT_TRUE(write_all(file.fd, text));
    ASSERT_EQ(::lseek(file.fd, 0, SEEK_SET), 0);
    LineSource source = lines_from_fd(file.fd);
    const std::vector<std::string> lines = all_lines(source);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(source.lines_read, static_cast<long>(expected.size()));
}

// An interactive or endless input is read only as far as the lines asked
// for: with the writer still open, the first lines come back at once.
TEST(LineSource, DoesNotWaitForTheEndOfAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(write_all(fds[1], "5\n7\r\n"));
    // Should the reader wait for the end anyway, the writer closes after two
    // seconds so the test fails instead of hanging.
    std::promise<void> lines_read;
    std::thread closer([fd = fds[1], done = lines_read.get_future()] {
        done.wait_for(std::chrono::seconds(2));
        ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    LineSource source = lines_from_fd(fds[0]);
    const auto first = next_line(source);
    const std::string first_text = first ? std::string(*first) : "<none>";
    const auto second = next_line(source);
    const std::string second_text = second ? std::string(*second) : "<none>";
    const auto elapsed = std::chrono::steady_clock::now() - start;
    lines_read.set_value();
    closer.join();
    EXPECT_EQ(first_text, "5");
    EXPECT_EQ(second_text, "7");
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_FALSE(next_line(source).has_value());  // the writer has closed by now
    ::close(fds[0]);
}

}  // namespace
}  // namespace adductprep
