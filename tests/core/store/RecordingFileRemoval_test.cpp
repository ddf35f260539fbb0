#include "core/store/RecordingFileRemoval.h"

#include <gtest/gtest.h>

#include "core/platform/SafePath.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

TEST(RecordingFileRemovalTest, RemovesOnlyInsideTheRecordsFolder) {
    test::TempDir dir;
    const auto root = dir.Path() / "store";
    const auto inside = dir.Write("store/201108/a.wav", "x");
    const auto outside = dir.Write("other/b.wav", "x");
    std::filesystem::create_symlink(outside, root / "201108/link.wav");

    EXPECT_EQ(RemoveRecordingFile(outside.string(), root), RemoveResult::kFailed);
    EXPECT_EQ(RemoveRecordingFile((root / "201108/../../other/b.wav").string(), root),
              RemoveResult::kFailed);
    EXPECT_EQ(RemoveRecordingFile((root / "201108/link.wav").string(), root),
              RemoveResult::kFailed);
    EXPECT_EQ(RemoveRecordingFile(inside.string(), std::nullopt), RemoveResult::kFailed);
    EXPECT_TRUE(std::filesystem::exists(outside));

    EXPECT_EQ(RemoveRecordingFile(inside.string(), root), RemoveResult::kRemoved);
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_EQ(RemoveRecordingFile(inside.string(), root), RemoveResult::kMissing);
    EXPECT_EQ(RemoveRecordingFile("", root), RemoveResult::kMissing);
    EXPECT_EQ(RemoveRecordingFile(root.string(), root), RemoveResult::kMissing);  // a folder
    EXPECT_FALSE(LiesInside(root, root));
}

}  // namespace
}  // namespace orvix
