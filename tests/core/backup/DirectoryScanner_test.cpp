/*
 * Checks DirectoryScanner against small temporary trees. SetRoot gathers the folders under a root
 * into Folders(), listing each folder after every folder inside it and the root last. Scan then
 * matches a pattern in those folders in that order, appending to Entries() until ClearResults
 * empties it. A folder that cannot be opened makes SetRoot or Scan return false and appears in
 * Unlisted() with its errno, while the other folders are still listed. One test caps the open
 * descriptors to show that tree depth does not depend on them.
 */
#include "core/backup/DirectoryScanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FewDescriptors.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Turns absolute scanner paths into paths relative to the root, with the root itself as ".", so
// expectations do not depend on where the temporary folder lies.
std::vector<std::string> Relative(const std::vector<std::string>& paths, const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        out.push_back(p == root.string() ? "." : fs::relative(p, root).string());
    }
    return out;
}

std::vector<std::string> EntryPaths(const DirectoryScanner& s) {
    std::vector<std::string> out;
    for (const auto& e : s.Entries()) {
        out.push_back(e.path);
    }
    return out;
}

// Fixture tree: a.wav at the root, b.xtr and deeper/c.wav under sub, d.txt under other, and an
// empty sub/empty; content lengths of 1 to 3 bytes let a test tell the files apart by size.
class DirectoryScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.wav", "1");
        dir.Write("sub/b.xtr", "22");
        dir.Write("sub/deeper/c.wav", "333");
        dir.Write("other/d.txt", "4");
        fs::create_directories(dir.Path() / "sub/empty");
    }
    test::TempDir dir;
};

TEST_F(DirectoryScannerTest, ListsDeepestFoldersFirstAndTheRootLast) {
    DirectoryScanner s;
    EXPECT_TRUE(s.SetRoot(dir.Path().string(), true));
    // Folders come post-order with siblings by name: "other" has no subfolders so it comes first,
    // then sub's two children before sub itself, then the root.
    EXPECT_EQ(Relative(s.Folders(), dir.Path()),
              (std::vector<std::string>{"other", "sub/deeper", "sub/empty", "sub", "."}));
    ASSERT_TRUE(s.Scan("*.*", true, false));
    // Entries follow the folder order, so the root's a.wav comes last; sub/empty adds nothing
    // because it holds no files.
    EXPECT_EQ(Relative(EntryPaths(s), dir.Path()),
              (std::vector<std::string>{"other/d.txt", "sub/deeper/c.wav", "sub/b.xtr", "a.wav"}));
    // Entry 1 is sub/deeper/c.wav, whose content "333" is 3 bytes.
    EXPECT_EQ(s.Entries()[1].size, 3u);
    EXPECT_EQ(s.Entries()[1].isDirectory, 0);
    EXPECT_GT(s.Entries()[1].lastWriteTime, 116444736000000000ull);
}

TEST_F(DirectoryScannerTest, TrailingSeparatorsDoNotMatter) {
    DirectoryScanner plain;
    DirectoryScanner trailing;
    plain.SetRoot(dir.Path().string(), true);
    // The two extra separators are dropped, so RootPath and the folder list match the plain root
    // exactly.
    trailing.SetRoot(dir.Path().string() + "//", true);
    EXPECT_EQ(trailing.RootPath(), dir.Path().string());
    EXPECT_EQ(plain.Folders(), trailing.Folders());
}

TEST_F(DirectoryScannerTest, PatternKindAndAccumulation) {
    DirectoryScanner s;
    s.SetRoot((dir.Path() / "sub").string(), false);
    // With the flags (false, true) only the two folders inside sub come back, and no files.
    ASSERT_TRUE(s.Scan("*.*", false, true));
    EXPECT_EQ(Relative(EntryPaths(s), dir.Path()),
              (std::vector<std::string>{"sub/deeper", "sub/empty"}));
    // With (true, false) and "*.xtr" only b.xtr matches; it lands at index 2, after the two
    // folders already held.
    ASSERT_TRUE(s.Scan("*.xtr", true, false));
    EXPECT_EQ(s.Entries().size(), 3u);  // results add up until cleared
    EXPECT_EQ(s.Entries()[2].path, (dir.Path() / "sub/b.xtr").string());
    s.ClearResults();
    EXPECT_TRUE(s.Entries().empty());
}

TEST(DirectoryScannerFailureTest, AFolderThatCannotBeListedEndsTheScan) {
    test::TempDir dir;
    DirectoryScanner s;
    s.SetRoot((dir.Path() / "missing").string(), true);
    // The root itself cannot be opened, so the scan fails and leaves no entries.
    EXPECT_FALSE(s.Scan("*.*", true, true));
    EXPECT_TRUE(s.Entries().empty());
}

using test::FewDescriptors;

TEST(DirectoryScannerDepthTest, ATreeDeeperThanTheOpenFileLimitIsListedWhole) {
    test::TempDir dir;
    fs::path deepest = dir.Path();
    for (int level = 0; level < 300; ++level) {
        deepest /= "d";
    }
    fs::create_directories(deepest);
    // TempDir::Write takes a path relative to the temporary folder.
    dir.Write(fs::relative(deepest / "x.wav", dir.Path()), "1");
    DirectoryScanner s;
    {
        // FewDescriptors is in force only inside this block; 300 nested levels far exceed its 40,
        // so the scanner cannot keep one open descriptor per level.
        FewDescriptors few(40);
        EXPECT_TRUE(s.SetRoot(dir.Path().string(), true));
        EXPECT_TRUE(s.Scan("*.wav", true, false));
    }
    // 300 levels of "d" plus the root give 301 folders.
    EXPECT_EQ(s.Folders().size(), 301u);
    EXPECT_EQ(EntryPaths(s), (std::vector<std::string>{(deepest / "x.wav").string()}));
    EXPECT_TRUE(s.Unlisted().empty());
}

// A folder whose path is too long to open is reported, and the folders after it are still listed.
TEST(DirectoryScannerFailureTest, AFolderThatCannotBeListedIsReportedAndTheRestListed) {
    test::TempDir dir;
    dir.Write("z/z.wav", "1");
    ASSERT_TRUE(test::MakeFoldersBeyondPathMax(dir.Path()));

    DirectoryScanner s;
    // SetRoot already meets the overlong folder and returns false, yet keeps the folders it could
    // reach.
    EXPECT_FALSE(s.SetRoot(dir.Path().string(), true));
    EXPECT_FALSE(s.Scan("*.*", true, false));
    EXPECT_EQ(Relative(EntryPaths(s), dir.Path()), (std::vector<std::string>{"z/z.wav"}));
    ASSERT_EQ(s.Unlisted().size(), 1u);
    EXPECT_EQ(s.Unlisted()[0].error, ENAMETOOLONG);
    // The unlisted folder's path begins with a 200-character name of 'n' under the root; only that
    // prefix is checked.
    EXPECT_TRUE(s.Unlisted()[0].path.starts_with((dir.Path() / std::string(200, 'n')).string()));
}

TEST(DirectoryScannerLinkTest, FoldersBehindLinksAreNotEntered) {
    test::TempDir dir;
    dir.Write("real/x.wav", "1");
    // The link points back at the root, so following it would loop; the expected folder list shows
    // "loop" is never entered.
    fs::create_directory_symlink(dir.Path(), dir.Path() / "real/loop");
    DirectoryScanner s;
    s.SetRoot(dir.Path().string(), true);
    EXPECT_EQ(Relative(s.Folders(), dir.Path()), (std::vector<std::string>{"real", "."}));
}

}  // namespace
}  // namespace orvix
