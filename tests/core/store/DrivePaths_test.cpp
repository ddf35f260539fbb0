/*
 * Checks how card paths written as a drive letter with backslashes become native paths.
 * BindDriveToFolder returns a resolver for one letter and one folder. NativeCardPath resolves a
 * path through a VolumeTable of card folders. Both must refuse any path that climbs above the card
 * root, leaves the card through a symlink, names another letter or is not a drive path at all.
 */
#include "core/store/DrivePaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

TEST(DrivePathsTest, BoundDriveResolvesBelowItsFolder) {
    // The resolver's result tests false when the path names no file on the card.
    auto resolve = BindDriveToFolder('G', "/cards/one");
    EXPECT_EQ(resolve("G:\\RECORD\\201108\\x.wav"), "/cards/one/RECORD/201108/x.wav");
    // The letter is matched regardless of case, and .. is folded inside the card: a\..\b.wav
    // becomes b.wav.
    EXPECT_EQ(resolve("g:\\a\\..\\b.wav"), "/cards/one/b.wav");
    EXPECT_EQ(resolve("G:\\"), "/cards/one");
    // A .. at the root would leave the card, so the path is refused.
    EXPECT_FALSE(resolve("G:\\..\\x.wav"));
    EXPECT_FALSE(resolve("G:\\a\\..\\..\\x.wav"));
    // Forward slashes count as separators too, so mixing them does not hide a climb.
    EXPECT_FALSE(resolve("G:\\a/../../x.wav"));
    // The tool reads one card: any other path names no file on it.
    EXPECT_FALSE(resolve("/native/path.wav"));
    EXPECT_FALSE(resolve("H:\\x.wav"));
    // A relative path carries no letter, so it names no card file.
    EXPECT_FALSE(resolve("RECORD\\x.wav"));
}

TEST(DrivePathsTest, CardPathsStayOnTheCard) {
    test::TempDir dir;
    dir.Write("card/201108/a.wav", "x");
    dir.Write("other/b.wav", "x");
    // card/out is a link into the sibling folder other.
    fs::create_directory_symlink(dir.Path() / "other", dir.Path() / "card/out");
    // The table is built from paths that this test does not create. After the rescan, the test
    // expects the root file system as fixed C and the extra card folder as removable D.
    VolumeTable volumes(dir.Path() / "no-mountinfo", dir.Path() / "no-sys");
    volumes.SetExtraCardFolders({(dir.Path() / "card").string()});
    volumes.Rescan();
    ASSERT_EQ(volumes.TypeOf('C'), DriveType::kFixed);
    ASSERT_EQ(volumes.TypeOf('D'), DriveType::kRemovable);

    EXPECT_EQ(NativeCardPath("D:\\201108\\a.wav", volumes),
              (dir.Path() / "card/201108/a.wav").string());
    // The file exists through the link, but it lies off the card, so it is refused.
    EXPECT_FALSE(NativeCardPath("D:\\out\\b.wav", volumes));  // a link leading off the card
    EXPECT_FALSE(NativeCardPath("D:\\..\\other\\b.wav", volumes));
    EXPECT_FALSE(NativeCardPath("C:\\etc\\passwd", volumes));  // the root file system is no card
    EXPECT_FALSE(NativeCardPath("E:\\x.wav", volumes));
    // A native path, even to a real file, is not a card path.
    EXPECT_FALSE(NativeCardPath((dir.Path() / "other/b.wav").string(), volumes));

    auto resolve = BindDriveToFolder('D', dir.Path() / "card");
    EXPECT_EQ(resolve("D:\\201108\\a.wav"), (dir.Path() / "card/201108/a.wav").string());
    // The bound resolver refuses the link the same way the volume table does.
    EXPECT_FALSE(resolve("D:\\out\\b.wav"));
}

}  // namespace
}  // namespace orvix
