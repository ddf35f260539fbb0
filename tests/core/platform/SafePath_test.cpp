#include "core/platform/SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

TEST(SafePath, ResolveBelowStaysBelowItsRoot) {
    struct Case {
        const char* root;
        std::string_view relative;
        std::optional<std::string> native;
    } cases[] = {
        {"/cards/one", "RECORD\\201108\\a.xtr", "/cards/one/RECORD/201108/a.xtr"},
        {"/cards/one/", "\\RECORD/./a.xtr", "/cards/one/RECORD/a.xtr"},
        {"/cards/one", "RECORD\\..\\CallLog.dat", "/cards/one/CallLog.dat"},
        {"/cards/one", "", "/cards/one"},
        {"/cards/one", "..\\two\\x", std::nullopt},
        {"/cards/one", "RECORD\\..\\..\\x", std::nullopt},
        {"/cards/one", "/etc/../../passwd", std::nullopt},
        {"/cards/one", "/etc/passwd", "/cards/one/etc/passwd"},
        {"/cards/one", std::string_view("a\0b", 3), std::nullopt},
        {"/", "x\\y", "/x/y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveBelow(c.root, c.relative), c.native) << c.relative;
    }
}

TEST(SafePath, UnletteredPathsBelongToTheirRoot) {
    struct Case {
        std::string_view stored;
        std::optional<std::string> native;
    } cases[] = {
        {"/store/VeskDeviceBackup/201108/20110801/a.xtr",
         "/store/VeskDeviceBackup/201108/20110801/a.xtr"},
        {"/store/x/../a.xtr", "/store/a.xtr"},
        {"/store/../etc/passwd", std::nullopt},
        {"/storeroom/a.xtr", std::nullopt},  // a sibling sharing the root's name as a prefix
        {"/etc/passwd", std::nullopt},
        {"/store", std::nullopt},  // the root itself names no recording
        {"VeskDeviceBackup\\201108\\a.xtr", "/store/VeskDeviceBackup/201108/a.xtr"},
        {"..\\a.xtr", std::nullopt},
        {"E:\\Backup\\a.xtr", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveUnlettered("/store/", c.stored), c.native) << c.stored;
    }
    EXPECT_EQ(ResolveUnlettered("", "a.xtr"), std::nullopt);
}

TEST(SafePath, LiesInsideResolvesLinks) {
    test::TempDir dir;
    const auto root = dir.Path() / "store";
    const auto inside = dir.Write("store/201108/a.wav", "x");
    const auto outside = dir.Write("other/b.wav", "x");
    fs::create_symlink(outside, root / "201108/link.wav");
    fs::create_directory_symlink(dir.Path() / "other", root / "linked");
    fs::create_directory_symlink(root, dir.Path() / "store-alias");

    EXPECT_TRUE(LiesInside(inside, root));
    EXPECT_TRUE(LiesInside(root / "201108/missing.wav", root));
    EXPECT_TRUE(LiesInside(dir.Path() / "store-alias/201108/a.wav", root));
    EXPECT_TRUE(LiesInside(inside, dir.Path() / "store-alias/"));
    EXPECT_FALSE(LiesInside(root, root));
    EXPECT_FALSE(LiesInside(root / "201108/../../other/b.wav", root));
    EXPECT_FALSE(LiesInside(root / "201108/link.wav", root));
    EXPECT_FALSE(LiesInside(root / "linked/b.wav", root));
    EXPECT_FALSE(LiesInside(dir.Path() / "storeroom/a.wav", root));
    EXPECT_FALSE(LiesInside(inside, ""));
}

}  // namespace
}  // namespace orvix
