// Standard input as lines: line ends (LF, CR LF, a CR at the very end),
// reading from a descriptor in chunks, and reading only as far as needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "formats/line_source.hpp"

namespace adductprep {
namespace line_source_test {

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
// line longer than a chunk (which keeps its start) and a CR LF split between
// two chunks all come out right.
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
    expected.push_back(long_line.substr(0, line_limit));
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

// Of a line longer than the limit only the start is kept, marked as cut; the
// rest streams past and the lines after it come out whole, from memory and
// from a pipe alike.
TEST(LineSource, LongLinesKeepTheirStart) {
    struct Case {
        std::size_t length;  // of the first line, made of 'z'
        bool cut;
    };
    for (const Case c : {Case{line_limit - 1, false}, Case{line_limit, false}, Case{line_limit + 1, true},
                         Case{line_limit + 2, true},
                         Case{3 * line_limit + 7, true}, Case{(std::size_t{5} << 20) + 3, true}}) {
        SCOPED_TRACE(c.length);
        const std::string text = std::string(c.length, 'z') + "\r\nnext\nlast";
        const std::string kept(std::min(c.length, line_limit), 'z');
        LineSource memory = lines_from_text(text);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer([fd = fds[1], &text] {
            write_all(fd, text);
            ::close(fd);
        });
        LineSource piped = lines_from_fd(fds[0]);
        for (LineSource* source : {&memory, &piped}) {
            const auto first = next_line(*source);
            ASSERT_TRUE(first.has_value());
            // A cut line keeps its CR: it is not the line's end.
            EXPECT_EQ(first->substr(0, kept.size()), kept);
            EXPECT_EQ(first->size(), c.cut ? line_limit : c.length);
            EXPECT_EQ(source->cut, c.cut);
            const auto second = next_line(*source);
            ASSERT_TRUE(second.has_value());
            EXPECT_EQ(*second, "next");
            EXPECT_FALSE(source->cut);
            const auto third = next_line(*source);
            ASSERT_TRUE(third.has_value());
            EXPECT_EQ(*third, "last");
            EXPECT_FALSE(next_line(*source).has_value());
            EXPECT_EQ(source->lines_read, 3);
            // From a pipe, never more than twice a line's limit.
            if (source == &piped) {
                EXPECT_LE(source->buffer.size(), 2 * line_limit);
            }
        }
        writer.join();
        ::close(fds[0]);
    }
}

// A read that fails is not the end of input: `read_error` tells them apart,
// and the bytes read before the failure are no line.
TEST(LineSource, ReadErrorsAreNotTheEnd) {
    const int directory = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    LineSource from_directory = lines_from_fd(directory);
    EXPECT_FALSE(next_line(from_directory).has_value());
    EXPECT_EQ(from_directory.read_error, EISDIR);
    ::close(directory);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    LineSource closed = lines_from_fd(fds[0]);
    EXPECT_FALSE(next_line(closed).has_value());
    EXPECT_EQ(closed.read_error, EBADF);

    TempFile file;  // a real end of input
    ASSERT_GE(file.fd, 0);
    LineSource empty = lines_from_fd(file.fd);
    EXPECT_FALSE(next_line(empty).has_value());
    EXPECT_EQ(empty.read_error, 0);
}

// An interactive or endless input is read only as far as the lines asked
// for: with the writer still open, the first lines come back at once.
TEST(LineSource, DoesNotWaitForTheEndOfAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(write_all(fds[1], "5\n7\r\n"));
    // Should the reader wait for the end anyway, the writer closes after ten
    // seconds so the test fails instead of hanging; a reader that does not
    // wait is back far sooner, even on a machine busy with other work.
    std::promise<void> lines_read;
    std::thread closer([fd = fds[1], done = lines_read.get_future()] {
        done.wait_for(std::chrono::seconds(10));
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
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_FALSE(next_line(source).has_value());  // the writer has closed by now
    ::close(fds[0]);
}

}  // namespace line_source_test
}  // namespace adductprep
