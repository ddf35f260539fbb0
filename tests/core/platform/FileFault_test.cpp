// Faults injected per folder: a full disk stops each file at its byte budget, a failing flush
// fails Sync, and files anywhere else, or opened after the fault's scope, never notice.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/platform/File.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

TEST(FileFaultTest, OnlyFilesBelowTheFolderFail) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "store/month");
    fs::create_directories(dir.Path() / "store2");
    const std::string bytes(10, 'x');
    {
        ScopedFileFault full(dir.Path() / "store/", {.failAfterBytes = 25, .failSync = true});
        File inside = File::Create(dir.Path() / "store/month/a");
        ASSERT_TRUE(inside.WriteAt(0, bytes.data(), bytes.size()));
        ASSERT_TRUE(inside.Write(bytes.data(), bytes.size()));
        errno = 0;
        EXPECT_FALSE(inside.WriteAt(20, bytes.data(), bytes.size()));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(inside.Size(), 25) << "what fits is written, as on a full disk";
        EXPECT_FALSE(inside.Sync());
        // Every file has its own budget.
        File second = File::CreateExclusive(dir.Path() / "store/b");
        EXPECT_TRUE(second.WriteAt(0, bytes.data(), bytes.size()));

        // A folder whose name merely starts the same, and the folder above, are untouched.
        for (const char* elsewhere : {"store2/c", "d"}) {
            File other = File::Create(dir.Path() / elsewhere);
            EXPECT_TRUE(other.WriteAt(0, std::string(100, 'y').data(), 100)) << elsewhere;
            EXPECT_TRUE(other.Sync()) << elsewhere;
        }
    }
    File after = File::OpenReadWrite(dir.Path() / "store/month/a");
    EXPECT_TRUE(after.WriteAt(25, bytes.data(), bytes.size()));
    EXPECT_TRUE(after.Sync());
}

}  // namespace
}  // namespace orvix
