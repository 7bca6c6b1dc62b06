// The marker of a running scan: one for every scan running into a folder,
// gone only when the last of them ends; a scan that died holds it no more.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "workflow/scan_state.hpp"

namespace adductprep {
namespace scan_state_test {

namespace fs = std::filesystem;

// One folder per test and process: CTest runs the tests of this file side
// by side, and a shared folder removed by one pulled it from under another.
struct Folder {
    fs::path path = fs::path(::testing::TempDir()) /
                    ("scan-state-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    bool marked() const { return fs::exists(path / std::string(scan_marker_name)); }
};

TEST(ScanState, TheMarkerStaysUntilTheLastRunningScanEnds) {
    const Folder folder;
    ScanMarker first, second;
    bool alone = false;
    ASSERT_FALSE(mark_scan_running(folder.path.string(), first, alone));
    EXPECT_TRUE(alone);
    EXPECT_TRUE(folder.marked());
    ASSERT_FALSE(mark_scan_running(folder.path.string(), second, alone));
    EXPECT_FALSE(alone);
    // The second scan finishes first: the first one still writes.
    EXPECT_FALSE(unmark_scan(second));
    EXPECT_TRUE(folder.marked());
    EXPECT_FALSE(unmark_scan(first));
    EXPECT_FALSE(folder.marked());
}

TEST(ScanState, AScanThatDiedLeavesTheMarkerForTheNextToRemove) {
    const Folder folder;
    ScanMarker dead, next;
    bool alone = false;
    ASSERT_FALSE(mark_scan_running(folder.path.string(), dead, alone));
    release_scan_marker(dead);  // as the end of its process does
    EXPECT_TRUE(folder.marked());
    ASSERT_FALSE(mark_scan_running(folder.path.string(), next, alone));
    EXPECT_TRUE(alone);
    EXPECT_FALSE(unmark_scan(next));
    EXPECT_FALSE(folder.marked());
}

}  // namespace scan_state_test
}  // namespace adductprep
