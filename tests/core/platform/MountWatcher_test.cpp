/*
 * Tests MountWatcher on a fake mount table in a temporary folder. Each test starts a watcher on
 * that file, changes the file or its folder, and counts the callbacks through Reports, which
 * guards its count with a mutex and lets the test thread wait for a given count. Together the
 * tests cover every kind of change to the table, the merging of a burst of writes into one report,
 * and sibling files that must not count. They also cover a prompt stop with no later reports, and
 * watching the kernel's own table versus a missing folder.
 */
#include "core/platform/MountWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kRootOnly = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
const char* kWithCard =
    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "40 22 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw\n";

// Counts the watcher's reports and lets a test wait for the next one.
class Reports {
public:
    MountWatcher::Changed Callback() {
        // The count changes under the mutex because the report arrives while the test thread may
        // be reading it. The lambda holds this, so a Reports must outlive every watcher given its
        // callback.
        return [this] {
            std::lock_guard lock(mutex_);
            ++count_;
            cv_.notify_all();
        };
    }
    bool WaitFor(int count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        // The predicate form also sees reports that came before the wait began, and it returns
        // false when the limit passes first.
        return cv_.wait_for(lock, limit, [&] { return count_ >= count; });
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_ = 0;
};

class MountWatcherTest : public ::testing::Test {
protected:
    MountWatcherTest() { dir_.Write("mountinfo", kRootOnly); }
    fs::path Mountinfo() const { return dir_.Path() / "mountinfo"; }

    test::TempDir dir_;
    Reports reports_;
};

// The ways a fake table changes under a running watcher: rewritten in place, replaced by a new
// file renamed over it (how an atomic writer does it), removed.
TEST_F(MountWatcherTest, ReportsEachWayTheTableChanges) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"rewritten", [this] { dir_.Write("mountinfo", kWithCard); }},
        {"renamed over",
         [this] {
             dir_.Write("mountinfo.new", kWithCard);
             fs::rename(dir_.Path() / "mountinfo.new", Mountinfo());
         }},
        {"appended",
         [this] {
             std::ofstream(Mountinfo(), std::ios::app) << "41 22 8:33 / /media/x rw - vfat a rw\n";
         }},
        {"removed", [this] { fs::remove(Mountinfo()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores the root-only table, since the case before changed or removed
        // it. It does so before the watcher starts, so this write is never counted.
        dir_.Write("mountinfo", kRootOnly);
        Reports reports;
        MountWatcher watcher(Mountinfo(), reports.Callback());
        ASSERT_TRUE(watcher.Watching());
        c.change();
        EXPECT_TRUE(reports.WaitFor(1));
    }
}

TEST_F(MountWatcherTest, OneBurstOfWritesIsOneReportAndLaterChangesReportAgain) {
    MountWatcher watcher(Mountinfo(), reports_.Callback());
    for (int i = 0; i < 5; ++i) {
        dir_.Write("mountinfo", i % 2 == 0 ? kWithCard : kRootOnly);
    }
    ASSERT_TRUE(reports_.WaitFor(1));
    // The pause gives a stray second report from the same burst time to arrive before the count is
    // checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(reports_.Count(), 1);

    dir_.Write("mountinfo", kWithCard);
    EXPECT_TRUE(reports_.WaitFor(2));
}

TEST_F(MountWatcherTest, OtherFilesInTheFolderAreNotAChange) {
    MountWatcher watcher(Mountinfo(), reports_.Callback());
    dir_.Write("mountinfo.new", kWithCard);
    dir_.Write("mounts", kWithCard);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(reports_.Count(), 0);
}

TEST_F(MountWatcherTest, StopsPromptlyAndReportsNothingAfterItsEnd) {
    auto watcher = std::make_unique<MountWatcher>(Mountinfo(), reports_.Callback());
    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    dir_.Write("mountinfo", kWithCard);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(reports_.Count(), 0);
}

TEST_F(MountWatcherTest, WatchesTheKernelsTableAndGivesUpOnAMissingFolder) {
    MountWatcher kernel("/proc/self/mountinfo", reports_.Callback());
    EXPECT_TRUE(kernel.Watching());
    MountWatcher missing(dir_.Path() / "no-such-folder/mountinfo", reports_.Callback());
    EXPECT_FALSE(missing.Watching());
}

}  // namespace
}  // namespace orvix
