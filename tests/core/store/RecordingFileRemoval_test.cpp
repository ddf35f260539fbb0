/*
 * Checks that RemoveRecordingFile deletes a file only when it lies inside the allowed root. It
 * returns kFailed for a file outside the root, a path that climbs out with "..", a symlink leading
 * out, and a call with no root. A file inside the root is removed once; after that, an empty path
 * and a folder all give kMissing. LiesInside does not count the root as inside itself.
 */
#include "core/store/RecordingFileRemoval.h"

#include <gtest/gtest.h>

#include "core/platform/SafePath.h"
#include "core/platform/VolumeTable.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

TEST(RecordingFileRemovalTest, RemovesOnlyInsideTheRecordsFolder) {
    test::TempDir dir;
    const auto root = dir.Path() / "store";
    const auto inside = dir.Write("store/201108/a.wav", "x");
    const auto outside = dir.Write("other/b.wav", "x");
    // A link under root that points outside; the target must be checked, not the link's own path.
    std::filesystem::create_symlink(outside, root / "201108/link.wav");
    // Native paths as a backup log on this machine holds them; the root check alone decides.
    auto remove = [](const std::filesystem::path& path,
                     const std::optional<std::filesystem::path>& allowed) {
        return RemoveRecordingFile(path.string(), allowed,
                                   [](std::string_view stored) { return NativePath(stored); });
    };

    EXPECT_EQ(remove(outside, root), RemoveResult::kFailed);
    EXPECT_EQ(remove((root / "201108/../../other/b.wav"), root), RemoveResult::kFailed);
    EXPECT_EQ(remove((root / "201108/link.wav"), root), RemoveResult::kFailed);
    // Without an allowed root nothing is removed, even a file that is inside.
    EXPECT_EQ(remove(inside, std::nullopt), RemoveResult::kFailed);
    // None of the refused calls reached the outside file.
    EXPECT_TRUE(std::filesystem::exists(outside));

    EXPECT_EQ(remove(inside, root), RemoveResult::kRemoved);
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_EQ(remove(inside, root), RemoveResult::kMissing);
    EXPECT_EQ(remove("", root), RemoveResult::kMissing);
    EXPECT_EQ(remove(root, root), RemoveResult::kMissing);  // a folder
    EXPECT_FALSE(LiesInside(root, root));
}

}  // namespace
}  // namespace orvix
