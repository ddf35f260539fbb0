/*
 * Checks the recording file-name parser, and the ways a record is built from a recording file. One
 * builds raw card log records, which are 128 bytes for type 0 and 256 for type 1. Another appends
 * such a record to a card's CallLog.dat, and a third adds imported records to a RecordStore. Built
 * bytes are compared with the fixture's record writers and are also parsed back with
 * ParseType0Record or ParseType1Record. The append tests check that a torn tail is overwritten,
 * that bad names are refused, and that a CallLog.dat linking off the card is not written.
 */
#include "core/store/RecordsFromFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/File.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordingFileName.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

// kFull, used by the rebuild, rejects year 1999 and month 13, which kTimeOnly, used by the import,
// accepts; both reject day, hour, minute and second out of range. Names must be 21 to 45
// characters long.
TEST(RecordingFileNameTest, NameRules) {
    struct Case {
        const char16_t* name;
        int32_t rebuildType;  // 0: skipped by the rebuild
        int32_t importType;   // 0: skipped by the import
    };
    const Case cases[] = {
        {u"20110810093015-I-0123456789.wav", 2, 2},
        {u"20110810093015-O-0123456789.xtr", 4, 4},
        {u"20110810093015-NOTE-.wav", 5, 5},
        {u"20110810093015-N-memo.wav", 5, 5},
        {u"20110810093015-TRIG-12.wav", 7, 7},
        {u"20110810093015-X-0123456789.wav", 0, 0},                 // unknown letter
        {u"20110810093015-NOTES-0123.wav", 0, 0},                   // five letters
        {u"20110810093015-i-0123456789.wav", 0, 0},                 // tokens are exact
        {u"20111310093015-I-0123456789.wav", 0, 2},                 // month 13
        {u"19990810093015-I-0123456789.wav", 0, 2},                 // year 1999
        {u"20110800093015-I-0123456789.wav", 0, 0},                 // day 0
        {u"20110832093015-I-0123456789.wav", 0, 0},                 // day 32
        {u"20110810243015-I-0123456789.wav", 0, 0},                 // hour 24
        {u"20110810096015-I-0123456789.wav", 0, 0},                 // minute 60
        {u"20110810093060-I-0123456789.wav", 0, 0},                 // second 60
        {u"20110810093015-I-0.wa", 2, 2},                           // 21 characters
        {u"20110810093015-I-0.w", 0, 0},                            // 20 characters
        {u"20110810093015_I-0123456789.wav", 0, 0},                 // no "-" at 14
        {u"20110810093015-I-0123456789", 0, 0},                     // no "."
        {u"20110810093015-I0123456789.wav", 0, 0},                  // no second "-"
        {u"20110810093015-I-123456789012345678901234.wav", 2, 2},   // 45 characters
        {u"20110810093015-I-1234567890123456789012345.wav", 0, 0},  // 46 characters
    };
    for (const auto& c : cases) {
        // Narrows each char16_t to char for the trace label, which is enough for these ASCII
        // names.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        auto rebuild = ParseRecordingFileName(c.name, DateCheck::kFull);
        auto import = ParseRecordingFileName(c.name, DateCheck::kTimeOnly);
        EXPECT_EQ(rebuild ? rebuild->callType : 0, c.rebuildType);
        EXPECT_EQ(import ? import->callType : 0, c.importType);
    }
    // The number is the text between the second "-" and the ".".
    auto parsed = ParseRecordingFileName(u"20110810093015-I-0123456789.wav", DateCheck::kFull);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->year, 2011);
    EXPECT_EQ(parsed->second, 15);
    EXPECT_EQ(parsed->number, u"0123456789");
}

TEST(RecordsFromFilesTest, RebuiltRecordsHoldTheRecorderLayout) {
    test::CardEntry e;
    e.callSeconds = e.recordSeconds = 3725;
    e.number = "0123456789";
    e.path = test::RecorderPath(0, e, 15);
    // Built from the name, type 0 and 3725 seconds, the bytes must match the fixture's record
    // exactly.
    auto built = BuildCardRecordFromFile("20110810093015-I-0123456789.wav", 0, 3725);
    ASSERT_TRUE(built);
    EXPECT_EQ(*built, test::Type0Record(e));

    e.callType = 4;
    e.number = "5551234";
    e.path = test::RecorderPath(1, e, 15, "O", ".xtr");
    built = BuildCardRecordFromFile("20110810093015-O-5551234.xtr", 1, 3725);
    ASSERT_TRUE(built);
    EXPECT_EQ(*built, test::Type1Record(e));

    // A note's label is kept as plain characters, as the parser reads label types back.
    built = BuildCardRecordFromFile("20110810093015-NOTE-A#b.wav", 0, 0);
    ASSERT_TRUE(built);
    // Bytes 10 to 13 hold a length of 3 followed by the label characters.
    EXPECT_EQ(std::vector<uint8_t>(built->begin() + 10, built->begin() + 14),
              (std::vector<uint8_t>{3, 'A', '#', 'b'}));
    CallRecord note{};
    // Parsing the record back gives the label as the number.
    ASSERT_EQ(ParseType0Record(*built, &note, 'G'), 1);
    EXPECT_EQ(FieldUtf8(note.number), "A#b");
}

TEST(RecordsFromFilesTest, PathsLongerThanTheCardFieldAreNotRebuilt) {
    // Type 0 keeps 45 path bytes: "YYYYMM\" and a 38-character name fill it exactly.
    const std::string fits = "20110810093015-I-" + std::string(17, '1') + ".wav";
    const std::string longer = "20110810093015-I-" + std::string(18, '1') + ".wav";
    ASSERT_EQ(fits.size(), 38u);
    auto built = BuildCardRecordFromFile(fits, 0, 0);
    ASSERT_TRUE(built);
    CallRecord r{};
    ASSERT_EQ(ParseType0Record(*built, &r, 'G'), 1);
    EXPECT_EQ(FieldUtf8(r.cardPath), "G:\\201108\\" + fits);
    EXPECT_EQ(r.startTime.second, 15);
    EXPECT_FALSE(BuildCardRecordFromFile(longer, 0, 0));

    // Type 1 has 64 path bytes: every name the rules allow fits.
    const std::string longest = "20110810093015-I-" + std::string(24, '1') + ".wav";
    ASSERT_EQ(longest.size(), 45u);
    built = BuildCardRecordFromFile(longest, 1, 0);
    ASSERT_TRUE(built);
    CallRecord r1{};
    ASSERT_EQ(ParseType1Record(*built, &r1, 'G'), 1);
    EXPECT_EQ(FieldUtf8(r1.filePath), "G:\\RECORD\\201108\\" + longest);
}

TEST(RecordsFromFilesTest, AppendGoesAfterTheLastWholeRecord) {
    test::StoreSandbox sandbox;
    auto card = sandbox.AddCard("card");
    const char drive = sandbox.LetterOf(card);
    test::CardEntry e;
    e.path = "RECORD\\x";
    // Two whole 256-byte type 1 records, then 44 bytes of a third that was cut off.
    std::string log = test::Concat({test::Type1Record(e), test::Type1Record(e)});
    test::WriteFileBytes(card / "CallLog.dat", log + std::string(44, '\x01'));  // torn third
    const std::string name = "20110810093015-I-0123456789.wav";
    test::WriteFileBytes(card / "RECORD/201108" / name, test::WavStubBytes(6000));

    // The new record is written at offset 512 over the 44 torn bytes, leaving a file of exactly
    // 768 bytes.
    EXPECT_EQ(AppendRecordFromFile(drive, name, 1, sandbox.Volumes()), 1);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(card / "CallLog.dat", now));
    ASSERT_EQ(now.size(), 3u * 256);
    EXPECT_EQ(now.substr(0, 512), log);
    CallRecord r{};
    ASSERT_EQ(ParseType1Record(std::span(reinterpret_cast<const uint8_t*>(now.data()) + 512, 256),
                               &r, drive),
              1);
    EXPECT_EQ(r.callSeconds, 1);  // 6000 bytes: one whole second
    EXPECT_EQ(r.recordSeconds, 1);

    // Month 13 fails the full date check and a name with ".." is refused; both return 0 and the
    // file keeps its 768 bytes.
    EXPECT_EQ(AppendRecordFromFile(drive, "20111310093015-I-1.wav", 1, sandbox.Volumes()), 0);
    EXPECT_EQ(AppendRecordFromFile(drive, "../20110810093015-I-1.wav", 1, sandbox.Volumes()), 0);
    ASSERT_TRUE(ReadWholeFile(card / "CallLog.dat", now));
    EXPECT_EQ(now.size(), 3u * 256);
}

TEST(RecordsFromFilesTest, AppendCreatesAMissingCallLog) {
    test::TempDir card;
    const std::string name = "20110810093015-N-.xtr";
    card.Write("201108/" + name, test::XtrStubBytes(1440 + 1650 * 3));
    // With no CallLog.dat present, one is created holding a single 128-byte type 0 record: letter
    // N gives type 5, and 1440 + 1650*3 bytes give 3 seconds.
    EXPECT_EQ(AppendRecordFromFileAt(card.Path(), name, 0), 1);
    std::string log = card.Read("CallLog.dat");
    ASSERT_EQ(log.size(), 128u);
    CallRecord r{};
    ASSERT_EQ(
        ParseType0Record(std::span(reinterpret_cast<const uint8_t*>(log.data()), 128), &r, 'G'), 1);
    EXPECT_EQ(r.callType, 5);
    EXPECT_EQ(r.recordSeconds, 3);
    EXPECT_EQ(FieldUtf8(r.cardPath), "G:\\201108\\" + name);
}

TEST(RecordsFromFilesTest, NothingIsAppendedThroughALinkOffTheCard) {
    test::TempDir dir;
    const std::string name = "20110810093015-N-.xtr";
    dir.Write("card/201108/" + name, test::XtrStubBytes(1440 + 1650 * 3));
    const auto outside = dir.Write("outside.dat", "");
    // CallLog.dat is a symlink to a file outside the card folder.
    std::filesystem::create_symlink(outside, dir.Path() / "card/CallLog.dat");
    // Returns 0, and the outside file stays empty.
    EXPECT_EQ(AppendRecordFromFileAt(dir.Path() / "card", name, 0), 0);
    EXPECT_EQ(dir.Read("outside.dat"), "");
}

TEST(RecordsFromFilesTest, ImportedRecords) {
    test::TempDir dir;
    const std::string name = "19990810093015-N-0123456789.wav";
    const std::string path =
        dir.Write("deep/folder/" + name, test::WavStubBytes(60 + 4096 * 2)).string();
    RecordStore store;
    // The test expects the imported record's name to come from this contact.
    OutlookContact alice{};
    SetFieldText(alice.name, u"Alice");
    SetFieldText(alice.numbers[0], u"99123456789");
    store.outlookContacts.push_back(alice);

    // The import uses the time-only check, so year 1999 is accepted; 2*4096 bytes beyond 60 give 2
    // seconds.
    ASSERT_EQ(RecordFromRecordingFile(store, path), 1);
    ASSERT_EQ(store.importedRecords.Count(), 1u);
    const CallRecord& r = **store.importedRecords.begin();
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.callType, 5);
    EXPECT_EQ(r.cardByte2, 1);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.startTime.year, 1999);
    EXPECT_EQ(r.startTime.second, 15);
    EXPECT_EQ(FieldText(r.number), u"0123456789");
    EXPECT_EQ(FieldText(r.name), u"Alice");
    EXPECT_EQ(r.callSeconds, 2);
    EXPECT_EQ(r.recordSeconds, 2);
    EXPECT_EQ(FieldUtf8(r.filePath), path);
    // cardPath keeps only the first 63 characters of the full path.
    EXPECT_EQ(FieldUtf8(r.cardPath), path.substr(0, 63));
    EXPECT_EQ(r.rawRecord[0], 0);

    // A bare name, the unknown letter Q, and a 240-character folder are each refused. A
    // Windows-style path with a valid name is accepted, even though no such file exists here.
    EXPECT_EQ(RecordFromRecordingFile(store, name), 0);  // no folder
    EXPECT_EQ(RecordFromRecordingFile(store, "C:\\x\\20110810093015-Q-1.wav"), 0);
    EXPECT_EQ(RecordFromRecordingFile(store, "/" + std::string(240, 'd') + "/" + name), 0);
    EXPECT_EQ(RecordFromRecordingFile(store, "C:\\x\\20110810093015-I-1.wav"), 1);
    EXPECT_EQ(store.importedRecords.Count(), 2u);
    store.ClearImportedRecords();
    EXPECT_TRUE(store.importedRecords.Empty());
}

}  // namespace
}  // namespace orvix
