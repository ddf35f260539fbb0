/*
 * Tests how BackupNameOf splits a record's card path into month, day and file name, and which
 * names it refuses. Tests how BackupStoreLayout::For turns a backup path and device type into the
 * store root, copy and ".tmp" placeholder paths, and the month log. It also checks that the run,
 * the BackupLogFolder and BackupLogPath helpers, and orvix-cli agree on one store whether or not
 * the backup path ends in a separator.
 */
#include "core/backup/BackupStoreLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/backup/BackupRun.h"
#include "core/platform/VolumeTable.h"
#include "core/store/BackupLocation.h"
#include "support/CliRun.h"
#include "support/backup/BackupSandbox.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Only the start year, month and card path are set and every other field is zero; BackupNameOf
// checks the name's date against this start time.
CallRecord LayoutRecord(const std::u16string& cardPath, int year = 2011, int month = 8) {
    CallRecord r{};
    r.startTime.year = static_cast<uint16_t>(year);
    r.startTime.month = static_cast<uint16_t>(month);
    SetFieldText(r.cardPath, cardPath);
    return r;
}

// Month and day come from the first 6 and 8 digits of the file name, whatever folders come before
// it. "G:\\elsewhere\\20110810093015-O-5-6.wav" still gives 201108 and 20110810, and the name
// keeps its second dash.
TEST(BackupNameTest, SplitsTheCardPath) {
    const struct {
        std::u16string cardPath;
        const char* month;
        const char* day;
        const char* name;
    } cases[] = {
        {u"G:\\201108\\20110810093015-I-123.wav", "201108", "20110810", "20110810093015-I-123.wav"},
        {u"G:\\RECORD\\201108\\20110810093015-NOTE.xtr", "201108", "20110810",
         "20110810093015-NOTE.xtr"},
        // Folders before the date are the card's business, not the store's.
        {u"G:\\elsewhere\\20110810093015-O-5-6.wav", "201108", "20110810",
         "20110810093015-O-5-6.wav"},
    };
    for (const auto& c : cases) {
        BackupName n = BackupNameOf(LayoutRecord(c.cardPath));
        EXPECT_EQ(n.status, BackupNameStatus::kOk);
        EXPECT_EQ(n.month, c.month);
        EXPECT_EQ(n.day, c.day);
        EXPECT_EQ(n.name, c.name);
    }
}

// A name without a dash is kNoDash. Separators or ".." in the name, fewer than 14 characters
// before the dash, a start that is not the record's year ("0111..."), and a date in another month
// than the record's (201109 against month 8) are kUnsafe.
TEST(BackupNameTest, RefusesNamesThatWouldLeaveTheirDayFolder) {
    const struct {
        std::u16string cardPath;
        BackupNameStatus status;
    } cases[] = {
        {u"G:\\", BackupNameStatus::kNoDash},
        {u"G:\\201108\\note.wav", BackupNameStatus::kNoDash},
        {u"G:\\1-I-1.wav", BackupNameStatus::kUnsafe},  // fewer than 14 characters before "-"
        {u"G:\\201108\\20110810093015-I-..\\..\\x.wav", BackupNameStatus::kUnsafe},
        {u"G:\\201108\\20110810093015-I-a/b.wav", BackupNameStatus::kUnsafe},
        {u"G:\\201108\\2011\\810093015-I-1.wav", BackupNameStatus::kUnsafe},
        {u"G:\\201108\\2011..10093015-I-1.wav", BackupNameStatus::kUnsafe},
        {u"G:\\201108\\01110810093015-I-1.wav", BackupNameStatus::kUnsafe},
        // The month file is found again by the start time, so they must agree.
        {u"G:\\201109\\20110910093015-I-1.wav", BackupNameStatus::kUnsafe},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupNameOf(LayoutRecord(c.cardPath)).status, c.status)
            << std::string(c.cardPath.begin(), c.cardPath.end());
    }
}

// Device type 1 gives the root "VeskDeviceBackupT", and BackupFolder drops the trailing separator.
// CopyPath is root/month/day/name and PlaceholderPath adds ".tmp". An empty or relative backup
// path gives no layout.
TEST(BackupStoreLayoutTest, PathsBelowTheDeviceFolder) {
    auto layout = BackupStoreLayout::For("/data/backup/", 1);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->BackupFolder(), "/data/backup");
    EXPECT_EQ(layout->Root(), "/data/backup/VeskDeviceBackupT");
    BackupName n = BackupNameOf(LayoutRecord(u"G:\\RECORD\\201108\\20110810093015-I-1.wav"));
    EXPECT_EQ(layout->CopyPath(n),
              "/data/backup/VeskDeviceBackupT/201108/20110810/"
              "20110810093015-I-1.wav");
    EXPECT_EQ(layout->PlaceholderPath(n),
              "/data/backup/VeskDeviceBackupT/201108/20110810/"
              "20110810093015-I-1.wav.tmp");
    // The loader and the write-back find the month file by this name.
    EXPECT_EQ(layout->LogPath(n).string(), *NativePath(BackupLogPath("/data/backup/", 1, 2011, 8)));
    EXPECT_FALSE(BackupStoreLayout::For("", 0));
    // A relative folder has no anchor: the copies would land wherever the program was started.
    EXPECT_FALSE(BackupStoreLayout::For("backup/", 0));
}

// With or without the trailing '/', device type 0 gives the same folder, the root
// "VeskDeviceBackup" and the month file root/CallLog/201108CallLogBK.dat.
TEST(BackupStoreLayoutTest, ABackupPathWithoutItsSeparatorNamesTheFolderItself) {
    for (const char* backupPath : {"/data/backup/", "/data/backup"}) {
        SCOPED_TRACE(backupPath);
        auto layout = BackupStoreLayout::For(backupPath, 0);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->BackupFolder(), "/data/backup");
        EXPECT_EQ(layout->Root(), "/data/backup/VeskDeviceBackup");
        // The loader, the write-back and orvix-cli find the logs where the run writes them.
        EXPECT_EQ(*NativePath(BackupLogFolder(backupPath, 0)),
                  "/data/backup/VeskDeviceBackup/CallLog");
        EXPECT_EQ(*NativePath(BackupLogPath(backupPath, 0, 2011, 8)),
                  "/data/backup/VeskDeviceBackup/CallLog/201108CallLogBK.dat");
    }
}

// A run given the path without its trailing '/' stores the copy at the usual place. orvix-cli
// "backups" given that same path and type 0 then lists the recording, so both see one store.
TEST(BackupStoreLayoutTest, TheProgramAndOrvixCliFindOneStoreWithoutTheSeparator) {
    test::BackupSandbox box;
    box.AddCardRecord({.relativePath = "201108\\20110810093015-I-123.wav",
                       .recording = test::RecordingBytes(3000)});
    BackupRunSettings settings = box.Settings(false);
    ASSERT_TRUE(settings.backupPath.ends_with('/'));
    settings.backupPath.pop_back();  // as a hand-edited settings file may hold it
    CardRecordsSource source(box.Store().cardRecords);
    ASSERT_EQ(RunBackup(settings, source).appended, 1u);
    EXPECT_TRUE(fs::exists(box.StoreFile("201108/20110810/20110810093015-I-123.wav")));

    // The CLI gets a fresh home inside the sandbox holding an empty Config folder.
    const fs::path home = box.Sandbox().Root() / "home";
    fs::create_directories(home / "Config");
    const test::CliResult listed =
        test::RunCli({"backups", settings.backupPath, "--type", "0"}, home);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("20110810093015-I-123.wav"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace orvix
