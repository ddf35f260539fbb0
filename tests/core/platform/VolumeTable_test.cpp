/*
 * Builds a fake mountinfo file and sysfs tree in a temporary folder and checks how VolumeTable
 * turns mounts into drive letters: / becomes C, removable mounts and extra card folders take
 * letters from D on, and TypeOf, LetterOf and ByLetter answer from that. Each test writes the
 * mount lines, constructs the table on the fake paths and calls Rescan before querying, and again
 * after each change to the mounts or folders. The last test feeds stored paths through NativePath
 * with the table and expects a normalized native path or nullopt.
 */
#include "core/platform/VolumeTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// A fake /proc/self/mountinfo and /sys: sdb is a removable disk (its partition sdb1 is mounted),
// sda a fixed one, and a stick mounted below /media that sysfs does not flag.
class FakeSystem {
public:
    // Device 8:2 links to sda2, whose parent's removable file reads 0, and 8:17 links to sdb1
    // under sdb, which reads 1; 8:1 and 8:33 get no link at all.
    FakeSystem() {
        dir.Write("sys/devices/sda/removable", "0\n");
        dir.Write("sys/devices/sda/sda2/partition", "2\n");
        dir.Write("sys/devices/sdb/removable", "1\n");
        dir.Write("sys/devices/sdb/sdb1/partition", "1\n");
        fs::create_directories(dir.Path() / "sys/dev/block");
        fs::create_directory_symlink(dir.Path() / "sys/devices/sda/sda2",
                                     dir.Path() / "sys/dev/block/8:2");
        fs::create_directory_symlink(dir.Path() / "sys/devices/sdb/sdb1",
                                     dir.Path() / "sys/dev/block/8:17");
    }

    void Mounts(const std::string& lines) { dir.Write("mountinfo", lines); }
    fs::path Mountinfo() const { return dir.Path() / "mountinfo"; }
    fs::path Sys() const { return dir.Path() / "sys"; }

    test::TempDir dir;
};

// Each line follows the mountinfo layout: mount id, parent id, major:minor, root, mount point,
// options, optional fields, a dash, then file system type and source.
const char* kRoot = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
const char* kHome = "23 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n";
const char* kProc = "24 22 0:5 / /proc rw shared:3 - proc proc rw\n";
// Mountinfo writes a space in a mount point as \040; the expected "/mnt/sd card" shows it is
// turned back into a space.
const char* kCard = "30 22 8:17 / /mnt/sd\\040card rw - vfat /dev/sdb1 rw\n";
const char* kStick = "31 22 8:33 / /media/u/STICK rw - vfat /dev/sdc1 rw\n";

// Of the five mounts only three get letters, since /home on the fixed sda2 and /proc get none.
// TypeOf takes lower case and reports an unused letter as kNoRootDir, and a path under /home gets
// C, the letter of /.
TEST(VolumeTable, RootIsCAndRemovableVolumesGetLettersFromD) {
    FakeSystem sys;
    sys.Mounts(std::string(kRoot) + kHome + kProc + kCard + kStick);
    VolumeTable table(sys.Mountinfo(), sys.Sys());
    table.Rescan();

    auto volumes = table.Volumes();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].letter, 'C');
    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_FALSE(volumes[0].removable);
    EXPECT_EQ(volumes[1].letter, 'D');
    EXPECT_EQ(volumes[1].mountPoint, "/mnt/sd card");
    EXPECT_TRUE(volumes[1].removable);
    EXPECT_EQ(volumes[2].letter, 'E');
    EXPECT_EQ(volumes[2].mountPoint, "/media/u/STICK");

    EXPECT_EQ(table.TypeOf('C'), DriveType::kFixed);
    EXPECT_EQ(table.TypeOf('d'), DriveType::kRemovable);
    EXPECT_EQ(table.TypeOf('F'), DriveType::kNoRootDir);
    EXPECT_EQ(table.LetterOf("/mnt/sd card/RECORD/x.xtr"), 'D');
    EXPECT_EQ(table.LetterOf("/home/u"), 'C');
}

// Taking the card out frees D without moving the stick off E, and the returning card gets D back
// even though it is now listed after the stick.
TEST(VolumeTable, LettersStayWhileMountedAndAreReusedAfterRemoval) {
    FakeSystem sys;
    sys.Mounts(std::string(kRoot) + kCard + kStick);
    VolumeTable table(sys.Mountinfo(), sys.Sys());
    table.Rescan();
    ASSERT_EQ(table.ByLetter('E')->mountPoint, "/media/u/STICK");

    sys.Mounts(std::string(kRoot) + kStick);  // the card is taken out
    table.Rescan();
    EXPECT_FALSE(table.ByLetter('D'));
    EXPECT_EQ(table.ByLetter('E')->mountPoint, "/media/u/STICK");

    sys.Mounts(std::string(kRoot) + kStick + kCard);  // and put back
    table.Rescan();
    EXPECT_EQ(table.ByLetter('D')->mountPoint, "/mnt/sd card");
    EXPECT_EQ(table.ByLetter('E')->mountPoint, "/media/u/STICK");
}

// A listed folder that does not exist takes no letter, so E stays free; the trailing slash is
// dropped from the mount point, and deleting the folder removes the volume at the next Rescan.
TEST(VolumeTable, CardFoldersAreRemovableVolumes) {
    FakeSystem sys;
    sys.Mounts(kRoot);
    fs::create_directories(sys.dir.Path() / "card");
    VolumeTable table(sys.Mountinfo(), sys.Sys());
    table.SetExtraCardFolders(
        {(sys.dir.Path() / "card/").string(), (sys.dir.Path() / "not-there").string()});
    table.Rescan();
    auto d = table.ByLetter('D');
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->removable);
    EXPECT_EQ(d->mountPoint, (sys.dir.Path() / "card").string());
    EXPECT_FALSE(table.ByLetter('E'));
    EXPECT_EQ(table.LetterOf(sys.dir.Path() / "card/CallLog.dat"), 'D');

    fs::remove(sys.dir.Path() / "card");
    table.Rescan();
    EXPECT_FALSE(table.ByLetter('D'));
}

// The setting is split on ';' with empty pieces skipped, so the two folders get D and E in the
// order given; an empty setting clears them.
TEST(VolumeTable, CardFoldersSettingIsHandedIn) {
    FakeSystem sys;
    sys.Mounts(kRoot);
    fs::create_directories(sys.dir.Path() / "one");
    fs::create_directories(sys.dir.Path() / "two");
    VolumeTable table(sys.Mountinfo(), sys.Sys());
    table.SetCardFoldersSetting((sys.dir.Path() / "one").string() + ";;" +
                                (sys.dir.Path() / "two").string() + ";");
    table.Rescan();
    EXPECT_EQ(table.ByLetter('D')->mountPoint, (sys.dir.Path() / "one").string());
    EXPECT_EQ(table.ByLetter('E')->mountPoint, (sys.dir.Path() / "two").string());

    table.SetCardFoldersSetting("");
    table.Rescan();
    EXPECT_FALSE(table.ByLetter('D'));
}

// SpaceOf is static and needs no scan; a missing folder yields an empty result.
TEST(VolumeTable, SpaceOfAFolder) {
    test::TempDir dir;
    auto space = VolumeTable::SpaceOf(dir.Path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->capacity, 0u);
    EXPECT_LE(space->freeBytes, space->capacity);
    EXPECT_FALSE(VolumeTable::SpaceOf(dir.Path() / "missing"));
}

// Both slash kinds separate components, the letter is case-blind, and . and .. are resolved.
// Climbing above the drive root or /, a NUL inside, an unknown letter, a letter with no separator
// after the colon, a leading backslash and a relative path all give nullopt. A trailing separator
// is dropped except on / itself.
TEST(NativePath, StoredFormsToNativePaths) {
    FakeSystem sys;
    sys.Mounts(std::string(kRoot) + kCard);
    VolumeTable table(sys.Mountinfo(), sys.Sys());
    table.Rescan();

    struct Case {
        std::string_view stored;
        std::optional<std::string> native;
    } cases[] = {
        {"D:\\RECORD\\201108\\a.xtr", "/mnt/sd card/RECORD/201108/a.xtr"},
        {"d:\\CallLog.dat", "/mnt/sd card/CallLog.dat"},
        {"D:/201108/b.wav", "/mnt/sd card/201108/b.wav"},
        {"D:\\RECORD\\..\\CallLog.dat", "/mnt/sd card/CallLog.dat"},
        {"D:\\RECORD\\.\\x.xtr", "/mnt/sd card/RECORD/x.xtr"},
        {"D:\\..\\etc\\passwd", std::nullopt},
        {"D:\\RECORD\\..\\..\\etc\\passwd", std::nullopt},
        {"D:..\\x", std::nullopt},
        {"D:\\", "/mnt/sd card"},
        {"C:\\tmp\\x.wav", "/tmp/x.wav"},
        {"C:\\..\\x", std::nullopt},
        {"G:\\RECORD\\x.xtr", std::nullopt},  // no such drive
        {"/home/u/Backups/x.xtr", "/home/u/Backups/x.xtr"},
        {"/home/u/Backups/", "/home/u/Backups"},
        {"/home\\u\\Backups\\.\\old\\..\\x.xtr", "/home/u/Backups/x.xtr"},
        {"/", "/"},
        {"/../etc/passwd", std::nullopt},
        {"/home/u/x.xtr\0/../../../etc/passwd"sv, std::nullopt},
        {"D:\\RECORD\\x.xtr\0\\..\\..\\y"sv, std::nullopt},
        // A relative path has no root here: resolved by its owner (ResolveUnlettered).
        {"backup\\201108\\01\\x.xtr", std::nullopt},
        {"..\\..\\etc\\passwd", std::nullopt},
        {"\\etc\\passwd", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativePath(c.stored, table), c.native) << c.stored;
    }
}

}  // namespace
}  // namespace orvix
