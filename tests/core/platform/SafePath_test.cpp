/*
 * Tests four path guards. ResolveBelow and ResolveUnlettered work on the text alone: they turn
 * backslashes into folders and collapse "." and "..". They refuse any result that leaves the root,
 * contains a NUL, or has no root to stand on. LiesInside and ResolveInside also look at the disk,
 * so a link that leads out of the root is refused even when the text stays below it. A nullopt in
 * a table means the path is refused.
 */
#include "core/platform/SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// A leading slash counts as the root's top, so "/etc/passwd" becomes a card path.
// "RECORD\..\CallLog.dat" is kept because it ends below the root, while "..\two\x" is refused
// because it climbs above it.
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
        {"/cards/one", "a\0b"sv, std::nullopt},
        {"/", "x\\y", "/x/y"},
        {"/cards/x/../one", "a", "/cards/x/../one/a"},  // the root is kept as given
        {"cards/one", "a\\b", "cards/one/a/b"},
        {"", "etc\\passwd", std::nullopt},  // no root: not "/etc/passwd"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveBelow(c.root, c.relative), c.native) << c.relative;
    }
}

// A stored path is accepted when it is absolute and, after collapsing, lies strictly below
// "/store", or when it is relative and is joined below it. "/storeroom" only shares the text, and
// a drive-lettered path is refused.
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
        {"x\\..", std::nullopt},  // the root itself, relatively
        {"E:\\Backup\\a.xtr", std::nullopt},
        {"/store/a\0/../../etc/passwd"sv, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveUnlettered("/store/", c.stored), c.native) << c.stored;
    }
    EXPECT_EQ(ResolveUnlettered("", "a.xtr"), std::nullopt);
    // An absolute path is never compared with a root that has no anchor.
    EXPECT_EQ(ResolveUnlettered("store", "/store/a.xtr"), std::nullopt);
    EXPECT_EQ(ResolveUnlettered("store", "a.xtr"), "store/a.xtr");
    // The root is collapsed too before comparing, so "/a/b/../store" and "/a/store" are one
    // folder.
    EXPECT_EQ(ResolveUnlettered("/a/b/../store", "/a/store/x.xtr"), "/a/store/x.xtr");
}

// Links are resolved on both sides, so an alias of the root counts as the root. A name that does
// not exist yet inside the root counts as inside, and the root itself is never inside itself.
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
    // The system calls would stop reading at the NUL and look at "store" alone.
    EXPECT_FALSE(LiesInside(root.string() + std::string("\0/../other/b.wav"sv), root));
}

TEST(SafePath, ResolveInsideRefusesLinksLeadingOut) {
    test::TempDir dir;
    const auto root = dir.Path() / "card";
    dir.Write("card/201108/a.wav", "x");
    dir.Write("other/b.wav", "x");
    fs::create_directory_symlink(dir.Path() / "other", root / "out");
    fs::create_symlink(root / "201108/a.wav", root / "201108/alias.wav");

    struct Case {
        std::string_view relative;
        std::optional<fs::path> native;
    } cases[] = {
        {"201108\\a.wav", root / "201108/a.wav"},
        {"201108\\alias.wav", root / "201108/alias.wav"},  // a link that stays on the card
        {"201108\\missing.wav", root / "201108/missing.wav"},
        {"", root},
        {"out\\b.wav", std::nullopt},
        {"out", std::nullopt},
        {"..\\other\\b.wav", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto expected = c.native ? std::optional(c.native->string()) : std::nullopt;
        EXPECT_EQ(ResolveInside(root, c.relative), expected) << c.relative;
        // The same answers must come with a trailing slash on the root. A link that stays on the
        // card is returned as its own path, not its target.
        EXPECT_EQ(ResolveInside(root.string() + "/", c.relative), expected) << c.relative;
    }
}

}  // namespace
}  // namespace orvix
