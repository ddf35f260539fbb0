// Replacement files: what a killed run leaves behind, and which temporary files the next run
// clears away.
#include "core/platform/PendingReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

size_t Entries(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(PendingReplacementTest, AKilledRunLeavesNothing) {
    test::TempDir dir;
    const fs::path destination = dir.Path() / "r.wav";
    dir.Write("r.wav", "earlier");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends itself SIGKILL after writing; that signal cannot be caught, so no destructor
    // or cleanup of the replacement runs. It exits with 1 only if create or write failed, which
    // WIFSIGNALED tells apart.
    if (child == 0) {
        PendingReplacement file = PendingReplacement::Create(destination, 0644);
        if (file.IsOpen() && file.Out().WriteAt(0, "half", 4)) {
            std::raise(SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write";
    // After the kill the folder must hold only r.wav with its earlier bytes, so the half-written
    // data stays under no name at all.
    EXPECT_EQ(Entries(dir.Path()), 1u);
    EXPECT_EQ(dir.Read("r.wav"), "earlier");
}

TEST(PendingReplacementTest, RemovesOnlyStaleTemporariesOfItsOwnNaming) {
    test::TempDir dir;
    const fs::path destination = dir.Path() / "r.wav";
    dir.Write("target", "kept");
    struct Case {
        const char* name;
        bool removed;
    };
    const Case files[] = {
        {"r.wav.tmp-123", true},         // left by a killed run
        {"r.wav.tmp-16777215", true},    // the largest number given
        {"r.wav.tmp-555", false},        // being written by a live run (locked below)
        {"r.wav.tmp-123456789", false},  // more digits than ever given
        {"r.wav.tmp-12a", false},
        {"r.wav.tmp-", false},
        {"r.wav.tmp-99.bak", false},
        {"x.wav.tmp-123", false},  // another destination's
        {"r.wav", false},
    };
    for (const Case& c : files) {
        dir.Write(c.name, "x");
    }
    // A folder and a link whose names match the pattern must survive, and the link's target must
    // keep its bytes. So the removal looks at what an entry is and does not follow links.
    fs::create_directory(dir.Path() / "r.wav.tmp-7");
    fs::create_symlink(dir.Path() / "target", dir.Path() / "r.wav.tmp-8");
    const int live = ::open((dir.Path() / "r.wav.tmp-555").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // The exclusive lock on tmp-555 stands for a run still writing it, and the cleanup has to
    // leave a locked temporary alone.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    PendingReplacement file = PendingReplacement::Create(destination, 0644);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Out().WriteAt(0, "new", 3));
    // The checks come after PutInPlace, so the stale temporaries must be gone by the time the
    // replacement is in place, and r.wav must hold the new bytes.
    ASSERT_TRUE(file.PutInPlace());

    for (const Case& c : files) {
        EXPECT_NE(fs::exists(dir.Path() / c.name), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir.Path() / "r.wav.tmp-7"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "r.wav.tmp-8"));
    EXPECT_EQ(dir.Read("target"), "kept");
    EXPECT_EQ(dir.Read("r.wav"), "new");
    ::close(live);
}

}  // namespace
}  // namespace orvix
