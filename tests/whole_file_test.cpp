// Reading a file whole: a regular file only, and no more than the limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <fstream>

#include "io/whole_file.hpp"

namespace adductprep {
namespace whole_file_test {

namespace fs = std::filesystem;

// One folder per test and process: CTest runs the tests of this file side by side.
struct Folder {
    fs::path path = fs::path(::testing::TempDir()) /
                    ("whole-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

int error_of(const std::variant<std::string, int>& read) {
    const int* error = std::get_if<int>(&read);
    return error != nullptr ? *error : 0;
}

TEST(WholeFile, ReadsARegularFileWhole) {
    const Folder folder;
    std::ofstream(folder.path / "a.txt") << "two\nlines\n";
    const auto read = read_whole_file((folder.path / "a.txt").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), "two\nlines\n");
    EXPECT_EQ(error_of(read_whole_file((folder.path / "none").string())), ENOENT);
    EXPECT_EQ(error_of(read_whole_file(folder.path.string())), EISDIR);
}

// A FIFO without a writer would block the open and then the read for ever;
// a device such as /dev/zero never ends. Neither is read at all.
TEST(WholeFile, AFifoOrADeviceIsRefusedAtOnce) {
    const Folder folder;
    const std::string fifo = (folder.path / "manifest.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(error_of(read_whole_file(fifo)), not_a_regular_file);
    EXPECT_EQ(error_of(read_whole_file("/dev/zero")), not_a_regular_file);
    fs::create_symlink("/dev/zero", folder.path / "link");
    EXPECT_EQ(error_of(read_whole_file((folder.path / "link").string())), not_a_regular_file);
    EXPECT_EQ(read_error_text(not_a_regular_file), "not a regular file");
}

// A sparse file one byte over the limit is refused from its size, before a
// byte is held; a stream is cut off once it passes the limit.
TEST(WholeFile, NothingOverTheLimitIsHeld) {
    const Folder folder;
    const std::string big = (folder.path / "big").string();
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(largest_whole_file) + 1), 0);
    ::close(fd);
    EXPECT_EQ(error_of(read_whole_file(big)), EFBIG);
    EXPECT_EQ(read_error_text(EFBIG), "larger than 1 GiB, the most this program reads");
    std::ofstream(folder.path / "small") << "12345678";
    EXPECT_EQ(error_of(read_whole_file((folder.path / "small").string(), 8)), 0);
    EXPECT_EQ(error_of(read_whole_file((folder.path / "small").string(), 7)), EFBIG);
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    EXPECT_EQ(error_of(read_all(zero, 100000)), EFBIG);
    ::close(zero);
}

}  // namespace whole_file_test
}  // namespace adductprep
