/*
 * Tests OpenWriteNoFollow on whatever stands at card/sub/log.dat. For each case a fresh folder
 * gets a file outside the card holding "keep", and the case places a file, nothing, a link, a FIFO
 * or a folder there. The open must then succeed or fail with the listed errno. After every case
 * the outside file must still hold "keep", and no file may appear where the dangling link points.
 */
#include "core/platform/NoFollow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// What stands at "card/sub/log.dat" decides whether it is opened for writing, and why not.
TEST(NoFollowTest, OpenForWritingRefusesWhatIsNotAPlainFileOfTheCard) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& card, const fs::path& outside)> place;
        bool create;
        int error;  // 0: opened
    };
    const std::vector<Case> cases = {
        {"a regular file",
         [](const fs::path& c, const fs::path&) { test::WriteFileBytes(c / "sub/log.dat", "x"); },
         false, 0},
        {"nothing, created",
         [](const fs::path& c, const fs::path&) { fs::create_directories(c / "sub"); }, true, 0},
        {"nothing", [](const fs::path& c, const fs::path&) { fs::create_directories(c / "sub"); },
         false, ENOENT},
        {"a link to a file",
         [](const fs::path& c, const fs::path& outside) {
             fs::create_directories(c / "sub");
             fs::create_symlink(outside, c / "sub/log.dat");
         },
         true, ELOOP},
        {"a dangling link",
         [](const fs::path& c, const fs::path& outside) {
             fs::create_directories(c / "sub");
             // The link points to a name that does not exist yet, so a create that followed it
             // would make that file outside the card, which the check after the open looks for.
             fs::create_symlink(outside.string() + ".new", c / "sub/log.dat");
         },
         true, ELOOP},
        {"a FIFO",
         [](const fs::path& c, const fs::path&) {
             fs::create_directories(c / "sub");
             ASSERT_EQ(::mkfifo((c / "sub/log.dat").c_str(), 0644), 0);
         },
         false, EINVAL},
        {"a folder",
         [](const fs::path& c, const fs::path&) { fs::create_directories(c / "sub/log.dat"); },
         true, EINVAL},
        {"a file below a linked folder",
         [](const fs::path& c, const fs::path& outside) {
             fs::create_directories(c);
             // Here only the folder is a link and log.dat is a plain file reached through it, so
             // the refusal shows the folders on the way are checked too, not only the last name.
             fs::create_symlink(outside.parent_path(), c / "sub");
         },
         true, ELOOP},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const test::TempDir dir;
        const fs::path card = dir.Path() / "card";
        const fs::path outside = dir.Write("outside/log.dat", "keep");
        t.place(card, outside);

        // Cleared so that an errno left by the setup cannot satisfy the check.
        errno = 0;
        File file = OpenWriteNoFollow(card, card / "sub/log.dat", t.create);
        EXPECT_EQ(file.IsOpen(), t.error == 0);
        if (t.error != 0) {
            EXPECT_EQ(errno, t.error);
        } else {
            EXPECT_TRUE(file.WriteAt(0, "y", 1));
        }
        EXPECT_EQ(dir.Read("outside/log.dat"), "keep");
        EXPECT_FALSE(fs::exists(outside.string() + ".new"));
    }
}

}  // namespace
}  // namespace orvix
