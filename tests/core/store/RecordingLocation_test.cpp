#include "core/store/RecordingLocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/store/ImportedFolders.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// A backup folder, a card folder as drive D, C as the root file system, and a file outside both
// that links inside the store and on the card lead to.
class RecordingLocationTest : public ::testing::Test {
protected:
    RecordingLocationTest() : volumes(dir.Path() / "no-mountinfo", dir.Path() / "no-sys") {
        moved =
            dir.Write("store/VeskDeviceBackupT/201108/20110810/20110810093015-I-5551234.xtr", "x");
        inStore = dir.Write("store/VeskDeviceBackup/201108/20110811/a.wav", "y");
        elsewhere = dir.Write("old/VeskDeviceBackup/201108/20110811/b.wav", "z");
        onCard = dir.Write("card/RECORD/201108/c.xtr", "c");
        secret = dir.Write("outside/secret.wav", "s");
        fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "store/out");
        fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "card/out");
        volumes.SetExtraCardFolders({(dir.Path() / "card").string()});
        volumes.Rescan();
        store = (dir.Path() / "store/").string();
    }

    std::optional<std::string> Locate(std::string_view stored) {
        return LocateRecording(stored, store, volumes);
    }
    static std::optional<std::string> Found(const fs::path& path) { return path.string(); }
    static std::string Backslashed(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    test::TempDir dir;
    VolumeTable volumes;
    std::string store;
    fs::path moved, inStore, elsewhere, onCard, secret;
};

TEST_F(RecordingLocationTest, BackupRecordsAreFoundOnlyInsideTheCurrentStore) {
    const std::string gone = (dir.Path() / "gone").string();
    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    } cases[] = {
        // Where it was written: taken as it is.
        {inStore.string(), Found(inStore)},
        {store + "VeskDeviceBackup/201108/x/../20110811/a.wav", Found(inStore)},
        // Relative: below the store only.
        {"VeskDeviceBackup\\201108\\20110811\\a.wav", Found(inStore)},
        {"..\\outside\\secret.wav", std::nullopt},
        // Written by the Windows program on a drive this machine does not have.
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\20110810093015-I-5551234.xtr",
         Found(moved)},
        // Written here, into a store that has moved since.
        {gone + "/VeskDeviceBackupT/201108/20110810/20110810093015-I-5551234.xtr", Found(moved)},
        // A file outside the store is never taken, though it is there.
        {elsewhere.string(), std::nullopt},
        {secret.string(), std::nullopt},
        {"/etc/passwd", std::nullopt},
        {store + "../outside/secret.wav", std::nullopt},
        {store + "out/secret.wav", std::nullopt},             // a link inside the store leading out
        {"C:" + Backslashed(secret.string()), std::nullopt},  // a drive path to another volume
        {"D:\\out\\secret.wav", std::nullopt},
        {"D:\\..\\outside\\secret.wav", std::nullopt},
        // Not a store layout: the day does not belong to the month, or the folder is another one.
        {gone + "/VeskDeviceBackupT/201109/20110810/20110810093015-I-5551234.xtr", std::nullopt},
        {gone + "/Other/201108/20110810/20110810093015-I-5551234.xtr", std::nullopt},
        // Missing everywhere and on an unknown drive: nothing.
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\missing.xtr", std::nullopt},
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Locate(c.stored), c.expected) << c.stored;
        EXPECT_EQ(LocateBackupRecording(c.stored, store, volumes), c.expected) << c.stored;
    }
    EXPECT_EQ(LocateBackupRecording(inStore.string(), "", volumes), std::nullopt);
    EXPECT_EQ(LocateBackupRecording(inStore.string(), "store/", volumes), std::nullopt);
}

TEST_F(RecordingLocationTest, CardRecordsAreFoundOnTheirCard) {
    EXPECT_EQ(Locate("D:\\RECORD\\201108\\c.xtr"), Found(onCard));
    EXPECT_EQ(Locate("d:\\RECORD\\201108\\missing.xtr"), std::nullopt);
    EXPECT_EQ(Locate("D:\\"), std::nullopt);  // a record without a recording
    // A card path is no backup record's path.
    EXPECT_EQ(LocateBackupRecording("D:\\RECORD\\201108\\c.xtr", store, volumes), std::nullopt);
}

TEST_F(RecordingLocationTest, ImportedRecordingsAreFoundInsideTheFoldersImportedFrom) {
    const fs::path imported = dir.Write("loose/sub/20110810093015-I-1.wav", "i");
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "loose/out");
    EXPECT_EQ(Locate(imported.string()), std::nullopt);  // not imported yet
    AddImportedFolder((dir.Path() / "loose/").string());
    EXPECT_EQ(Locate(imported.string()), Found(imported));
    EXPECT_EQ(Locate((dir.Path() / "loose/sub/missing.wav").string()), std::nullopt);
    EXPECT_EQ(Locate((dir.Path() / "loose/out/secret.wav").string()), std::nullopt);
    EXPECT_EQ(Locate((dir.Path() / "loose/../outside/secret.wav").string()), std::nullopt);
    EXPECT_EQ(Locate(secret.string()), std::nullopt);
}

}  // namespace
}  // namespace orvix
