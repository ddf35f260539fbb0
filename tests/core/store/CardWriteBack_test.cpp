/*
 * Checks that call log write-back changes only the intended bytes. WriteCardRecordByte, and the
 * drive-letter wrappers DeleteCardRecord and MarkCardRecord, patch one byte of a fixed-size record
 * in a card's CallLog.dat. The backup writers patch the deletion and mark bytes of one record in a
 * month file. Each test compares the file's bytes before and after a call, so any stray write
 * shows up as a changed offset. Each writer returns 1 when it writes and 0 when it refuses; a
 * refusal must leave the file exactly as it was.
 */
#include "core/store/CardWriteBack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/File.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

using test::CardEntry;

// Three type 0 records and 44 bytes of a torn fourth.
std::string CardLogFixture() {
    // Only the path is set, so the three whole records are identical and only the index decides
    // which byte is written.
    CardEntry e;
    e.path = "201108\\20110810093015-I-0123456789.wav";
    std::string bytes =
        test::Concat({test::Type0Record(e), test::Type0Record(e), test::Type0Record(e)});
    // With 128-byte type 0 records, the fixture is 3*128+44 = 428 bytes long. A fourth record
    // would end at 512, so index 3 is torn and must not be written.
    bytes += std::string(44, '\x01');
    return bytes;
}

TEST(CardWriteBackTest, CardWritesChangeExactlyOneByte) {
    test::TempDir dir;
    const std::string original = CardLogFixture();
    // One case per call: the record index, the offset inside the record, the byte to store, and
    // whether a write is expected.
    struct Case {
        const char* what;
        int index;
        int offset;
        uint8_t value;
        bool written;
    };
    const Case cases[] = {
        {"delete first", 0, 0, 0, true},
        {"delete last whole", 2, 0, 0, true},
        {"mark", 1, 3, 1, true},
        {"unmark", 1, 3, 0, true},
        {"torn record", 3, 0, 0, false},
        {"far beyond the end", 1000, 0, 0, false},
        {"negative index", -1, 0, 0, false},
    };
    // Each case rewrites the log from the original, so every case starts from the same bytes and a
    // stray write cannot leak into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.Write("CallLog.dat", original);
        // The caller passes the record size, 128, and the result is 1 only when the byte was
        // written.
        EXPECT_EQ(WriteCardRecordByte(path, c.index, 128, c.offset, c.value), c.written ? 1 : 0);
        std::string expected = original;
        if (c.written) {
            // For example, "mark" writes 1*128+3 = 131 and "delete last whole" writes 2*128+0 =
            // 256.
            expected[static_cast<size_t>(c.index * 128 + c.offset)] = static_cast<char>(c.value);
        }
        EXPECT_EQ(dir.Read("CallLog.dat"), expected);
    }
    // A missing file yields 0, and the attempt must not create it.
    EXPECT_EQ(WriteCardRecordByte(dir.Path() / "missing.dat", 0, 128, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing.dat"));
    // A 100-byte file holds no whole 128-byte record, so even record 0 is refused and its bytes
    // stay as they were.
    dir.Write("short.dat", std::string(100, '\x01'));
    EXPECT_EQ(WriteCardRecordByte(dir.Path() / "short.dat", 0, 128, 0, 0), 0);
    EXPECT_EQ(dir.Read("short.dat"), std::string(100, '\x01'));
}

TEST(CardWriteBackTest, CardWritesFindTheCardByItsDriveLetter) {
    test::StoreSandbox sandbox;
    auto card = sandbox.AddCard("card");
    char drive = sandbox.LetterOf(card);
    CardEntry e;
    e.path = "RECORD\\x";
    std::string original = test::Concat({test::Type1Record(e), test::Type1Record(e)});
    test::WriteFileBytes(card / "CallLog.dat", original);

    // Type 1 records are 256 bytes here, so deleting record 1 zeroes byte 1*256+0 = 256. The
    // arguments are the drive, the index and the device type.
    EXPECT_EQ(DeleteCardRecord(drive, 1, 1, sandbox.Volumes()), 1);
    // The arguments are the drive, the index, the mark value and the device type. Marking record 0
    // sets byte 3 to 1.
    EXPECT_EQ(MarkCardRecord(drive, 0, 1, 1, sandbox.Volumes()), 1);
    std::string expected = original;
    expected[256] = 0;
    expected[3] = 1;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(card / "CallLog.dat", now));
    EXPECT_EQ(now, expected);
    // A letter the volume table does not know resolves to no card, so the call writes nothing and
    // returns 0.
    EXPECT_EQ(DeleteCardRecord('Q', 0, 1, sandbox.Volumes()), 0);  // no such drive
}

TEST(CardWriteBackTest, ACallLogLinkingOffTheCardIsNotWritten) {
    test::StoreSandbox sandbox;
    auto card = sandbox.AddCard("card");
    const std::string original = CardLogFixture();
    const auto outside = sandbox.Root() / "outside.dat";
    test::WriteFileBytes(outside, original);
    // The card's CallLog.dat is a symlink to a file outside the card root.
    std::filesystem::create_symlink(outside, card / "CallLog.dat");

    // Both writers refuse to follow the link, so the outside file keeps all of its bytes.
    EXPECT_EQ(DeleteCardRecord(sandbox.LetterOf(card), 0, 0, sandbox.Volumes()), 0);
    EXPECT_EQ(MarkCardRecord(sandbox.LetterOf(card), 0, 1, 0, sandbox.Volumes()), 0);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(outside, now));
    EXPECT_EQ(now, original);
}

// A link at the log's name is replaced by nothing and written through never, wherever it leads.
TEST(CardWriteBackTest, NoLogIsWrittenThroughALink) {
    test::TempDir dir;
    const auto cardLog = dir.Write("card/kept.dat", CardLogFixture());
    // The link here leads to a real log inside the same card folder, so even a link that stays on
    // the card is refused.
    std::filesystem::create_symlink(cardLog, dir.Path() / "card/CallLog.dat");
    std::vector<CallRecord> records = {test::MakeBackupRecord(0, 2, u"/b/one.wav")};
    const auto monthLog = dir.Write("elsewhere.dat", test::RecordBytes(records));
    std::filesystem::create_directories(dir.Path() / "store/CallLog");
    // The month file's name is also a link, this time to a file outside the store folder.
    std::filesystem::create_symlink(monthLog, dir.Path() / "store/CallLog/201108CallLogBK.dat");

    EXPECT_EQ(WriteCardRecordByte(dir.Path() / "card/CallLog.dat", 0, 128, 3, 1), 0);
    // Marking by file and index follows the same rule: a link at the log's name is never written
    // through.
    EXPECT_EQ(MarkBackupRecordAt(dir.Path() / "store/CallLog/201108CallLogBK.dat", 0, 1), 0);
    EXPECT_EQ(dir.Read("card/kept.dat"), CardLogFixture());
    EXPECT_EQ(dir.Read("elsewhere.dat"), test::RecordBytes(records));
}

TEST(CardWriteBackTest, BackupWritesUpdateTheRecordOfTheMonthFile) {
    test::StoreSandbox sandbox;
    std::vector<CallRecord> records = {test::MakeBackupRecord(0, 2, u"/b/one.wav"),
                                       test::MakeBackupRecord(1, 4, u"/b/two.wav")};
    // Two August 2011 records of device type 0; the second one starts at byte 1076 of the month
    // file.
    sandbox.WriteBackupLog(0, 201108, records);
    const auto file = sandbox.BackupLogFile(0, 201108);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(file, before));

    // The arguments are the record, the mark value, the backup path, the device type and the
    // volume table. The record's month and device type pick the file, and its index picks the
    // position.
    EXPECT_EQ(MarkBackupRecord(records[1], 1, sandbox.BackupPath(), 0, sandbox.Volumes()), 1);
    EXPECT_EQ(DeleteBackupRecord(records[0], sandbox.BackupPath(), 0, sandbox.Volumes()), 1);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(file, after));
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    // Collect every offset whose byte differs, so an unexpected write shows up as an extra entry.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            changed.push_back(i);
        }
    }
    // Record 0: rawRecord[0] (4) and valid (132); record 1: rawRecord[3] (7) and marked (144).
    EXPECT_EQ(changed, (std::vector<size_t>{4, 132, 1076 + 7, 1076 + 144}));
    // Deleting zeroes rawRecord[0].
    EXPECT_EQ(after[4], 0);
    // Marking sets the marked field to 1.
    EXPECT_EQ(after[1076 + 144], 1);

    // Another month or device type names another file; an index past the end writes nothing.
    CallRecord other = records[0];
    // September names a 201109 file, and none is written here, so the call returns 0.
    other.startTime.month = 9;
    EXPECT_EQ(DeleteBackupRecord(other, sandbox.BackupPath(), 0, sandbox.Volumes()), 0);
    // Device type 1 names another device's file, so the call writes nothing.
    EXPECT_EQ(DeleteBackupRecord(records[0], sandbox.BackupPath(), 1, sandbox.Volumes()), 0);
    other = records[0];
    // Index 2 lies past the two records in the file.
    other.index = 2;
    EXPECT_EQ(MarkBackupRecord(other, 1, sandbox.BackupPath(), 0, sandbox.Volumes()), 0);
    std::string last;
    ASSERT_TRUE(ReadWholeFile(file, last));
    // None of the three refused calls changed a byte.
    EXPECT_EQ(last, after);
}

// The loader cuts a backup record's number and recorder path; the record on disk keeps them whole.
// Ordinary calls reach those limits: a Tandro call from a mobile, an Orvix call of 15 digits.
TEST(CardWriteBackTest, BackupRecordsReadWithCutTextsAreWrittenAtTheirOwnPosition) {
    struct Case {
        const char* what;
        const char16_t* number;
        const char16_t* cardPath;
    };
    const Case cases[] = {
        {"Tandro, 11-digit mobile", u"13800138000",
         u"G:\\RECORD\\201108\\20110810093015-I-13800138000.wav"},
        {"Orvix, 15 digits", u"861380013800012",
         u"G:\\201108\\20110810093015-I-861380013800012.wav"},
        {"number of 40 digits", u"1234567890123456789012345678901234567890", u"G:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StoreSandbox sandbox;
        std::vector<CallRecord> records = {test::MakeBackupRecord(0, 2, u"/b/one.wav"),
                                           test::MakeBackupRecord(1, 2, u"/b/two.wav")};
        for (CallRecord& r : records) {
            // The full texts go into both records, and these are the texts the month file stores.
            SetFieldText(r.number, c.number);
            SetFieldText(r.cardPath, c.cardPath);
        }
        sandbox.WriteBackupLog(0, 201108, records);
        const auto file = sandbox.BackupLogFile(0, 201108);
        std::string before;
        ASSERT_TRUE(ReadWholeFile(file, before));
        CallRecord read = records[1];
        // read now carries the loader's shortened number and cardPath, so its texts differ from
        // the bytes on disk at its position.
        ApplyBackupTextLimits(read);

        // The arguments are the file, the record and the mark value. Even with the cut texts, the
        // write lands on record 1.
        EXPECT_EQ(MarkBackupRecordOf(file, read, 1), 1);
        EXPECT_EQ(DeleteBackupRecordOf(file, read), 1);
        std::string now;
        ASSERT_TRUE(ReadWholeFile(file, now));
        // Marking changes rawRecord[3] (1076+7) and marked (1076+144). Deleting changes
        // rawRecord[0] (1076+4) and valid (1076+132).
        EXPECT_EQ(test::ChangedOffsets(before, now),
                  (std::vector<size_t>{1076 + 4, 1076 + 7, 1076 + 132, 1076 + 144}));
        // Restoring puts back rawRecord[0] and valid, so only the two bytes of the mark still
        // differ from the start.
        EXPECT_EQ(RestoreBackupRecordOf(file, read), 1);
        ASSERT_TRUE(ReadWholeFile(file, now));
        EXPECT_EQ(test::ChangedOffsets(before, now), (std::vector<size_t>{1076 + 7, 1076 + 144}));

        // The cut texts alike, another call: its copy tells it apart.
        CallRecord other = read;
        // Position 0 holds records[0], whose stored copy differs from read's, so neither write is
        // allowed there.
        other.index = 0;
        EXPECT_EQ(MarkBackupRecordOf(file, other, 1), 0);
        EXPECT_EQ(DeleteBackupRecordOf(file, other), 0);
        std::string last;
        ASSERT_TRUE(ReadWholeFile(file, last));
        // The refused calls leave the file as it was after the restore.
        EXPECT_EQ(last, now);
    }
}

}  // namespace
}  // namespace orvix
