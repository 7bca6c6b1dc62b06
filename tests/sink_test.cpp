// Output files on the real filesystem: names, "~/", create-or-replace,
// the statuses of files that can not be created or written, and whole runs
// writing their job file to disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/atomic_file.hpp"
#include "io/io.hpp"
#include "formats/records.hpp"
#include "cli/single_deck.hpp"
#include "io/status.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace sink_test {

// A fresh directory under /tmp with a short name (so that absolute paths
// into it fit a 25-character file name field), removed afterwards.
struct TempDir {
    // Empty when mkdtemp fails; every test asserts it is non-empty before building paths from it,
    // and the destructor then skips removal.
    std::string path;
    TempDir() {
        // mkdtemp replaces the six X's in place, so the template must be a writable array; the
        // result is a 14-character directory, which leaves room for names such as "/job.com"
        // within 25 characters.
        char name[] = "/tmp/adpXXXXXX";
        if (::mkdtemp(name) != nullptr) path = name;
    }
    ~TempDir() {
        // The error_code overload of remove_all reports failure instead of throwing, so cleanup in
        // a destructor cannot throw.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string rather than an error, so a missing file
    // compares equal to "".
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    // trunc drops any earlier content, so each file starts from exactly the text given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a dangling link counts as missing.
    return ::stat(path.c_str(), &info) == 0;
}

bool is_character_device(const std::string& path) {
    struct stat info {};
    // Used to confirm after a run that /dev/full is still the device and was not removed or
    // replaced by a regular file.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// stopped and status are filled only when an Error is caught; path is set only once
// open_output_file has returned.
struct Attempt {
    bool stopped = false;
    int status = 0;
    std::string path;
};

// Opens `name`, writes `lines` records of one text, closes; a stop is caught.
Attempt write_lines(Io& io, const std::string& name, const std::string& line, int lines = 1) {
    Attempt attempt;
    try {
        // If opening throws, path stays empty and no record is written.
        OutputFile file = open_output_file(io, name);
        attempt.path = file.path;
        // Each record is the single field `line`, and the tests below expect it on disk as "
        // hello\n": a leading blank, then a newline.
        for (int i = 0; i < lines; ++i) write_record(file.sink, {std::string_view(line)});
        close_output_file(io, file);
    } catch (const Error& error) {
        attempt.stopped = true;
        // exit_status turns the error kind into the process status the tests compare, 29 or 74 in
        // the cases here.
        attempt.status = exit_status(error.kind);
    }
    return attempt;
}

TEST(OutputFiles, NamesAreTrimmedAndTildeGoesUnderHome) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    struct Case {
        std::string name;
        std::string path;  // where the file lands
    };
    // Blanks around a name are dropped, a blank inside one is kept, and "~/" is replaced by
    // io.home.
    const Case cases[] = {
        {dir.path + "/plain.com", dir.path + "/plain.com"},
        {"   " + dir.path + "/trimmed.com     ", dir.path + "/trimmed.com"},
        {"~/home.com", dir.path + "/home.com"},
        {"  ~/x.com  ", dir.path + "/x.com"},
        {dir.path + "/with blank.com ", dir.path + "/with blank.com"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Io io;
        // io.home takes the place of HOME, so the "~/" names land inside the temporary directory.
        io.home = dir.path;
        const Attempt attempt = write_lines(io, k.name, "hello");
        EXPECT_FALSE(attempt.stopped) << io.err.text;
        EXPECT_EQ(attempt.path, k.path);
        EXPECT_EQ(read_file(k.path), " hello\n");
        EXPECT_EQ(io.err.text, "");
    }
}

TEST(OutputFiles, ExistingFileIsCutToThisRun) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/old.com";
    // The old file is 100001 bytes and the new one 15 (three records of " new\n"), so any leftover
    // tail would show in the comparison.
    write_file(path, std::string(100000, 'o') + "\n");
    Io io;
    const Attempt attempt = write_lines(io, path, "new", 3);
    ASSERT_FALSE(attempt.stopped) << io.err.text;
    EXPECT_EQ(read_file(path), " new\n new\n new\n");
}

// More than one chunk of output: the text goes out in pieces and arrives whole.
TEST(OutputFiles, LargeFileArrivesWhole) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/big.com";
    Io io;
    OutputFile file = open_output_file(io, path);
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        // Half steps give coordinates with a fractional part; the expected line is rebuilt with
        // format_fixed instead of being spelled out.
        const double x = i * 0.5;
        write_atom_line(file.sink, "C", 2, {x, -x, 1.0});
        expected += "C     " + format_fixed(x) + "    " + format_fixed(-x) + "         1.0000000\n";
    }
    close_output_file(io, file);
    // std::size_t{2} << 20 is 2 MiB, so the file cannot have gone out in a single small write.
    EXPECT_GT(expected.size(), std::size_t{2} << 20);
    // Compared by size and first difference: a diff of megabytes helps nobody.
    const std::string written = read_file(path);
    EXPECT_EQ(written.size(), expected.size());
    // With both ranges given, mismatch stops at the shorter one, so a truncated file reports the
    // byte where it ends.
    const auto mismatch = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first;
    EXPECT_EQ(mismatch, written.end()) << "first difference at byte " << (mismatch - written.begin());
}

TEST(OutputFiles, FilesThatCanNotBeCreated) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_file(dir.path + "/plain_file", "x\n");
    struct Case {
        std::string name;
        std::string home;
        int status;
        std::string mentions;
    };
    // Status 29 is expected for a missing parent or a parent that is a plain file, with the path
    // or its tail in the message; 74 for "~/" with an empty home and for a name that is a
    // directory.
    const Case cases[] = {
        {dir.path + "/missing/x.com", dir.path, 29, dir.path + "/missing/x.com"},
        {dir.path + "/a/b/c/x.com", dir.path, 29, "x.com"},
        {"~/missing/x.com", dir.path, 29, dir.path + "/missing/x.com"},
        {dir.path + "/plain_file/x.com", dir.path, 29, "plain_file/x.com"},  // not a directory
        {"~/x.com", "", 74, "HOME"},                                       // no HOME: no crash
        {dir.path, dir.path, 74, dir.path},                                 // a directory
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name + " HOME=" + k.home);
        Io io;
        io.home = k.home;
        const Attempt attempt = write_lines(io, k.name, "never");
        ASSERT_TRUE(attempt.stopped);
        EXPECT_EQ(attempt.status, k.status);
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the program prefix.
        EXPECT_EQ(io.err.text.rfind("adductprep: ", 0), 0u) << io.err.text;
        EXPECT_NE(io.err.text.find(k.mentions), std::string::npos) << io.err.text;
        EXPECT_EQ(io.err.text.back(), '\n');
    }
    // The failed opens created no parent directory, and the plain file on the path kept its
    // content.
    EXPECT_FALSE(exists(dir.path + "/missing"));
    EXPECT_EQ(read_file(dir.path + "/plain_file"), "x\n");
}

// A write that fails after the open: status 74 and a diagnostic; the device
// itself is never removed.
TEST(OutputFiles, FailedWriteToAFullDevice) {
    // /dev/full opens normally but every write to it fails, so the failure comes after the open.
    ASSERT_TRUE(is_character_device("/dev/full"));
    Io io;
    const Attempt attempt = write_lines(io, "/dev/full", "line");
    ASSERT_TRUE(attempt.stopped);
    EXPECT_EQ(attempt.status, 74);
    EXPECT_NE(io.err.text.find("/dev/full"), std::string::npos) << io.err.text;
    EXPECT_TRUE(is_character_device("/dev/full"));
}

// Temporary files left in `dir` (".NAME.XXXXXX").
std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Takes every hidden entry; the test directories hold no hidden files other than the
        // writer's temporaries.
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

// A writing that fails half way leaves the old file as it was and no
// temporary behind. The file size limit makes the writes fail.
TEST(OutputFiles, FailedWriteLeavesNoPartialFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/partial.com";
    write_file(path, "old content\n");

    // With SIGXFSZ ignored, a write beyond the limit fails with "File too large" instead of
    // killing the test process.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // Only the soft limit is lowered, so the old limit can be restored afterwards without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    Io io;
    // 40000 records of 72 bytes each (70 x's, a leading blank and a newline), far above the
    // 4096-byte limit.
    const Attempt attempt = write_lines(io, path, std::string(70, 'x'), 40000);  // about 2.8 MB

    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_TRUE(attempt.stopped);
    EXPECT_EQ(attempt.status, 74);
    EXPECT_NE(io.err.text.find("can not write '" + path + "': File too large"), std::string::npos) << io.err.text;
    // The old content survives, so the output was going to a separate file, not into path.
    EXPECT_EQ(read_file(path), "old content\n");
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

// While the new file is being written, the name still holds the old one; it
// changes in one step at the close.
TEST(OutputFiles, NameHoldsTheOldFileUntilTheNewOneIsComplete) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/job.com";
    write_file(path, "old content\n");
    Io io;
    OutputFile file = open_output_file(io, path);
    for (int i = 0; i < 40000; ++i) write_record(file.sink, {std::string_view(std::string(70, 'n'))});
    // About 2.8 MB have gone to the sink, yet the name still shows the old text, so the data sits
    // in a temporary file beside it.
    EXPECT_EQ(read_file(path), "old content\n");  // megabytes have been written by now
    ASSERT_EQ(leftovers(dir.path).size(), 1u);
    // The temporary is named with a leading dot, the target's name and another dot.
    EXPECT_TRUE(leftovers(dir.path)[0].starts_with(".job.com."));
    close_output_file(io, file);
    // 40000 * 72 = 2,880,000 bytes: each record is 70 'n's plus a leading blank and a newline.
    EXPECT_EQ(read_file(path).size(), std::size_t{40000 * 72});
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});

    // Given up half way: the old file stays, the temporary goes.
    write_file(path, "old content\n");
    OutputFile abandoned = open_output_file(io, path);
    write_record(abandoned.sink, {"never"});
    // The flush puts data into the temporary on disk before it is abandoned, so removing it is
    // really tested.
    flush(abandoned.sink);
    abandon_output_file(abandoned);
    EXPECT_EQ(read_file(path), "old content\n");
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

// The whole-content writer shares the mechanism: a symlink at the name is
// replaced, its target untouched; an existing file keeps its permission bits.
TEST(OutputFiles, WholeContentWriterReplacesLinksAndKeepsModes) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_file(dir.path + "/target", "target\n");
    // A relative link named "link" pointing at "target" in the same directory.
    ASSERT_EQ(::symlink("target", (dir.path + "/link").c_str()), 0);
    EXPECT_FALSE(write_file_atomically(dir.path + "/link", "new\n").has_value());
    EXPECT_EQ(read_file(dir.path + "/target"), "target\n");
    EXPECT_EQ(read_file(dir.path + "/link"), "new\n");
    struct stat info {};
    ASSERT_EQ(::lstat((dir.path + "/link").c_str(), &info), 0);
    // lstat does not follow links, so this shows the link itself was replaced by a regular file.
    EXPECT_TRUE(S_ISREG(info.st_mode));

    // A mode the replacement must carry over; the check below masks the mode down to its
    // permission bits.
    ASSERT_EQ(::chmod((dir.path + "/target").c_str(), 0640), 0);
    EXPECT_FALSE(write_file_atomically(dir.path + "/target", "again\n").has_value());
    ASSERT_EQ(::stat((dir.path + "/target").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(read_file(dir.path + "/target"), "again\n");

    const auto missing = write_file_atomically(dir.path + "/no/such", "x");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(exit_status(missing->kind), 29);
    // A name that is a directory gives 74, while a missing parent gives 29, the same statuses as
    // for output files above.
    const auto directory = write_file_atomically(dir.path, "x");
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(exit_status(directory->kind), 74);
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

TEST(OutputFiles, UnwritableStandardOutputIsNoSuccess) {
    // O_CLOEXEC keeps the descriptor out of any child processes.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Case {
        int status_in;
        int status_out;
    };
    // A run status of 0 must become 74 when standard output cannot be written, while an earlier
    // failure such as 24 is returned unchanged.
    for (const Case k : {Case{0, 74}, Case{24, 24}}) {
        SCOPED_TRACE(k.status_in);
        Io io;
        io.out = sink_to_fd(fd);
        // Pending text that finish_streams must write out; on /dev/full that write fails.
        io.out.text = " a message\n";
        EXPECT_EQ(finish_streams(io, k.status_in), k.status_out);
        // Only the case whose status changes expects a message about standard output.
        if (k.status_out == 74) {
            EXPECT_NE(io.err.text.find("standard output"), std::string::npos);
        }
    }
    ::close(fd);
    EXPECT_TRUE(is_character_device("/dev/full"));
}

// Whole runs in-process writing to disk.
struct DiskRun {
    int status = 0;
    std::string out;
    std::string err;
};

DiskRun run_to_disk(const std::string& input, const std::string& home = "") {
    Io io;
    io.input = lines_from_text(input);
    // Output files go to the real filesystem instead of the in-memory map that run_deck returns.
    io.files_in_memory = false;
    io.home = home;
    DiskRun result;
    result.status = run(io);
    result.out = io.out.text;
    result.err = io.err.text;
    return result;
}

testing::DeckSpec formaldehyde(const std::string& filename) {
    testing::DeckSpec d;
    d.atoms = {{"C", 0.0, 0.0, -0.529}, {"O", 0.0, 0.0, 0.676}, {"H", 0.0, 0.935, -1.116}, {"H", 0.0, -0.935, -1.116}};
    d.site_atom = 2;
    d.filename = filename;
    d.chkfile = "formaldehyde_h.chk";
    return d;
}

TEST(OutputFiles, WholeRunWritesTheSameFileAsInMemory) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/job.com";
    // The absolute path is written into the deck itself, so it has to fit the file name field.
    ASSERT_LE(path.size(), 25u);
    // What the in-memory run writes (checked against the worked example elsewhere).
    const RunResult in_memory = testing::run_deck(formaldehyde("job.com"));
    ASSERT_EQ(in_memory.files.count("job.com"), 1u);
    const std::string& expected = in_memory.files.at("job.com");

    struct Case {
        std::string name;
        std::string filename;
        std::string home;
    };
    const Case cases[] = {
        {"absolute path", path, ""},
        {"under HOME", "~/job.com", dir.path},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Longer than the job file and rewritten before each case, so every run must replace it
        // and leave no tail behind.
        write_file(path, std::string(50000, 'o'));  // an older, longer file
        const DiskRun result = run_to_disk(testing::deck_text(formaldehyde(k.filename)), k.home);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(read_file(path), expected);
    }
}

TEST(OutputFiles, WholeRunsThatWriteNoFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string existing = dir.path + "/keep.com";
    const std::string deck = testing::deck_text(formaldehyde(existing));

    // Stopped before the file is opened: an existing file stays as it was.
    write_file(existing, "old\n");
    // Dropping the last three characters cuts the deck short; the run stops with status 24 before
    // the output file is opened.
    const DiskRun short_input = run_to_disk(deck.substr(0, deck.size() - 3));
    EXPECT_EQ(short_input.status, 24);
    EXPECT_EQ(read_file(existing), "old\n");

    const DiskRun missing_dir = run_to_disk(testing::deck_text(formaldehyde(dir.path + "/no/job.com")));
    EXPECT_EQ(missing_dir.status, 29);
    EXPECT_NE(missing_dir.err.find("no/job.com"), std::string::npos) << missing_dir.err;
    // As in the direct tests, the run did not create the missing directory.
    EXPECT_FALSE(exists(dir.path + "/no"));

    const DiskRun no_home = run_to_disk(testing::deck_text(formaldehyde("~/job.com")), "");
    // A "~/" name with an empty home stops the run with 74 and a message naming HOME.
    EXPECT_EQ(no_home.status, 74);
    EXPECT_NE(no_home.err.find("HOME"), std::string::npos) << no_home.err;

    const DiskRun full = run_to_disk(testing::deck_text(formaldehyde("/dev/full")));
    EXPECT_EQ(full.status, 74);
    EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
    EXPECT_TRUE(is_character_device("/dev/full"));
}

}  // namespace sink_test
}  // namespace adductprep
