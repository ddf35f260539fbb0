/*
 * Exercises the record commands SetMark, ToggleMarks and DeleteRecords on a RecordStore. They run
 * on card records read from a CallLog.dat and on backup records held from a month file. A command
 * acts only on a record of the list the store currently shows. It writes the mark or deletion
 * bytes back at the record's own position, removes the recording on a delete and reports a result
 * for each record. Observers hear of each deletion, and backup records are then freed from memory.
 * The tests expect nothing written when the file changed after it was read, the card is locked or
 * a path leaves the card.
 */
#include "core/store/RecordCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/backup/MakeRecordingName.h"
#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/store/CardCallLog.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"
#include "tools/DemoCardWriter.h"

namespace orvix {
namespace {

using test::ChangedOffsets;

// What the store told its observers, in order: "deleted:<index>" and "freed:<index>".
class EventLog : public RecordStoreObserver {
public:
    // Backup deletions free the record. Logging its index lets tests check that the free comes
    // after the deletion.
    void RecordAboutToBeFreed(RecordListId, const CallRecord* record) override {
        events.push_back("freed:" + std::to_string(record->index));
    }
    void ListAboutToBeCleared(RecordListId) override {}
    // A deletion is announced only after the record is flagged in memory, with valid at 0 and
    // rawRecord[0] cleared.
    void RecordDeleted(RecordListId, const CallRecord* record) override {
        EXPECT_EQ(record->valid, 0);
        EXPECT_EQ(record->rawRecord[0], 0);
        events.push_back("deleted:" + std::to_string(record->index));
    }
    std::vector<std::string> events;
};

// A failed read is reported as a test failure, but whatever was read is still returned.
std::string ReadBytes(const std::filesystem::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// A card folder known to the sandbox's volume table, its records read into the store as the
// card loader keeps them (valid ones only, each with its position).
class CardFixture {
public:
    // sandbox is declared before store, so it is built first and its volume table exists when
    // store takes it.
    explicit CardFixture(int devType) : store(sandbox.Volumes()), devType_(devType) {
        root = sandbox.AddCard("card");
        drive = sandbox.LetterOf(root);
    }
    // Reads only whole records, so a trailing partial record is skipped. Records that do not parse
    // as valid are dropped, but the others keep their file position.
    void Read() {
        const std::string log = Log();
        const size_t size = static_cast<size_t>(CardRecordSize(devType_));
        for (size_t at = 0; at + size <= log.size(); at += size) {
            auto record = NewCallRecord();
            // The index is the record's position in the log. Write-back uses index times record
            // size.
            record->index = static_cast<int32_t>(at / size);
            const auto* raw = reinterpret_cast<const uint8_t*>(log.data() + at);
            if (ParseCardRecord(devType_, std::span(raw, size), record.get(), drive) == 1) {
                store.cardRecords.Append(std::move(record));
            }
        }
        // This makes the card list the shown one, and commands find only records of the shown
        // list.
        store.ShowCard(devType_);
    }
    std::string Log() const { return ReadBytes(root / "CallLog.dat"); }
    // Returns pointers into the store in list order, so [1] is the second such record in the file.
    std::vector<CallRecord*> OfType(int32_t callType) {
        std::vector<CallRecord*> found;
        for (auto& r : store.cardRecords) {
            if (r->callType == callType) {
                found.push_back(r.get());
            }
        }
        return found;
    }
    int RecordSize() const { return CardRecordSize(devType_); }

    test::StoreSandbox sandbox;
    RecordStore store;
    std::filesystem::path root;
    char drive = 0;

private:
    int devType_;
};

// Calls of May: missed calls (no recording) between a recorded one and an outgoing one; the one
// of the 20th is marked already.
void WriteMayCalls(int devType, const std::filesystem::path& root) {
    // In file order: 0 is the missed call of the 6th, 1 the recorded incoming call of the 10th, 2
    // and 3 the missed calls of the 18th and 20th (3 marked), and 4 the outgoing call of the 21st.
    std::vector<std::vector<uint8_t>> records;
    for (const auto& [type, day, mark] :
         {std::tuple{3, 6, 0}, std::tuple{2, 10, 0}, std::tuple{3, 18, 0}, std::tuple{3, 20, 1},
          std::tuple{4, 21, 0}}) {
        test::CardEntry e;
        e.callType = static_cast<uint8_t>(type);
        e.month = 5;
        e.day = day;
        e.mark = static_cast<uint8_t>(mark);
        // Missed calls get no path, so after reading they name only the card root.
        if (type != kCallMissed) {
            e.path = test::RecorderPath(devType, e, 15, type == kCallOutgoing ? "O" : "I");
        }
        records.push_back(test::CardRecord(devType, e));
    }
    test::WriteFileBytes(root / "CallLog.dat", test::Concat(records));
}

TEST(RecordCommandsTest, EachMissedCallsMarkLandsOnItsOwnBytes) {
    for (int devType : {0, 1}) {
        SCOPED_TRACE(devType);
        CardFixture card(devType);
        WriteMayCalls(devType, card.root);
        card.Read();
        const std::vector<CallRecord*> missed = card.OfType(kCallMissed);
        // Records 0, 2 and 3.
        ASSERT_EQ(missed.size(), 3u);
        // Missed calls have no recording: all of them name the card's root.
        ASSERT_EQ(FieldText(missed[0]->filePath), FieldText(missed[1]->filePath));
        const std::string before = card.Log();
        for (CallRecord* record : missed) {
            // The call of the 20th starts marked, so it is unmarked while the other two are
            // marked.
            const bool wasMarked = record->marked == 1;
            const MarkResult result = SetMark(card.store, *record, !wasMarked);
            EXPECT_TRUE(result.found && result.written);
            EXPECT_EQ(result.marked, !wasMarked);
            EXPECT_EQ(record->marked, wasMarked ? 0 : 1);
            EXPECT_EQ(record->rawRecord[3], wasMarked ? 0 : 1);
            // The mark is byte 3 of the record. For index 2 with 128-byte records that is byte
            // 259, and for type 1 it is 2*256+3 = 515.
            const size_t at = static_cast<size_t>(record->index * card.RecordSize() + 3);
            EXPECT_EQ(ChangedOffsets(before, card.Log()), std::vector<size_t>{at});
            // Restoring the old mark must give back the original bytes, so the next record starts
            // from the same file.
            SetMark(card.store, *record, wasMarked);
            EXPECT_EQ(card.Log(), before);
        }
    }
}

// A backup names the recording of a call that has none, in memory only; the card keeps what the
// recorder wrote, and the call is still marked and deleted there.
TEST(RecordCommandsTest, CallsNamedByABackupAreStillMarkedAndDeletedOnTheCard) {
    for (int devType : {0, 1}) {
        SCOPED_TRACE(devType);
        CardFixture card(devType);
        WriteMayCalls(devType, card.root);
        card.Read();
        const std::vector<CallRecord*> missed = card.OfType(kCallMissed);
        ASSERT_EQ(missed.size(), 3u);
        for (CallRecord* record : missed) {
            // The recording name is filled in on the in-memory records only; the card's log keeps
            // what the recorder wrote.
            ASSERT_TRUE(MakeRecordingName(*record));
        }
        const std::string before = card.Log();
        const MarkResult marked = SetMark(card.store, *missed[0], true);
        EXPECT_TRUE(marked.found && marked.written);
        const size_t first = static_cast<size_t>(missed[0]->index * card.RecordSize());
        // Only the mark byte of the first missed call changes.
        EXPECT_EQ(ChangedOffsets(before, card.Log()), std::vector<size_t>{first + 3});

        const std::string marking = card.Log();
        CallRecord* const second[] = {missed[1]};
        // The delete writes only byte 0 of the second missed call.
        const DeleteResult deleted = DeleteRecords(card.store, second);
        EXPECT_EQ(deleted.deleted, 1);
        const size_t at = static_cast<size_t>(missed[1]->index * card.RecordSize());
        EXPECT_EQ(ChangedOffsets(marking, card.Log()), std::vector<size_t>{at});
    }
}

TEST(RecordCommandsTest, TogglingMarksEachRecordByItself) {
    CardFixture card(0);
    test::CardEntry missed;
    missed.callType = kCallMissed;
    test::CardEntry marked = missed;
    marked.mark = 1;
    test::WriteFileBytes(card.root / "CallLog.dat",
                         test::Concat({test::Type0Record(missed), test::Type0Record(marked),
                                       test::Type0Record(missed)}));
    card.Read();
    const std::string before = card.Log();
    std::vector<CallRecord*> records = card.OfType(kCallMissed);
    // Drops index 0. What remains is the marked record at index 1 and the unmarked one at index 2.
    records.erase(records.begin());
    // Each record flips by its own state instead of all records taking a single value.
    const std::vector<MarkResult> results = ToggleMarks(card.store, records);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].marked);
    EXPECT_TRUE(results[1].marked);
    // 131 is record 1's mark byte, unmarked, and 259 is record 2's, marked.
    EXPECT_EQ(ChangedOffsets(before, card.Log()), (std::vector<size_t>{128 + 3, 256 + 3}));
}

TEST(RecordCommandsTest, CardDeleteTakesTheRecordItselfAndItsRecording) {
    CardFixture card(1);
    // The demo card is read like any other; the test takes positions from the records instead of
    // assuming them.
    test::WriteDemoCard(card.root, 1);
    card.Read();
    EventLog events;
    card.store.AddObserver(&events);
    const std::vector<CallRecord*> missed = card.OfType(kCallMissed);
    CallRecord* recorded = card.OfType(kCallOutgoing).at(0);
    ASSERT_EQ(recorded->marked, 0);
    CallRecord* markedRecord = nullptr;
    for (auto& r : card.store.cardRecords) {
        if (r->marked == 1 && markedRecord == nullptr) {
            markedRecord = r.get();
        }
    }
    ASSERT_NE(markedRecord, nullptr);
    ASSERT_EQ(missed[1]->marked, 0);
    // Drop the three-character drive prefix and turn backslashes into separators to find the
    // recording under the card root.
    std::string relative = FieldUtf8(recorded->filePath).substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const auto recording = card.root / relative;
    ASSERT_TRUE(std::filesystem::is_regular_file(recording));
    const std::string before = card.Log();
    const size_t count = card.store.cardRecords.Count();

    // A deletable missed call, a marked record and a recorded outgoing call, in that order.
    std::vector<CallRecord*> chosen = {missed[1], markedRecord, recorded};
    DeleteResult result = DeleteRecords(card.store, chosen);
    // The marked record is skipped. It counts once as failed and once as skippedMarked.
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.skippedMarked, 1);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[0].outcome, DeleteOutcome::kDeleted);
    EXPECT_EQ(result.records[0].recording, RemoveResult::kMissing);  // the root is no recording
    EXPECT_EQ(result.records[1].outcome, DeleteOutcome::kSkippedMarked);
    EXPECT_EQ(result.records[2].outcome, DeleteOutcome::kDeleted);
    EXPECT_EQ(result.records[2].recording, RemoveResult::kRemoved);
    EXPECT_TRUE(result.records[0].logWritten && result.records[2].logWritten);
    EXPECT_FALSE(std::filesystem::exists(recording));
    // The missed call names the card root, and deleting it removes no folder.
    EXPECT_TRUE(std::filesystem::is_directory(card.root));
    const size_t size = static_cast<size_t>(card.RecordSize());
    // Record 0's deletion byte and the recording's deletion byte. The indices may come in either
    // order, so they are sorted to match ChangedOffsets.
    std::vector<size_t> expected = {static_cast<size_t>(missed[1]->index) * size,
                                    static_cast<size_t>(recorded->index) * size};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedOffsets(before, card.Log()), expected);
    // Card records stay in memory, flagged, until the card is read again.
    EXPECT_EQ(card.store.cardRecords.Count(), count);
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"deleted:" + std::to_string(missed[1]->index),
                                        "deleted:" + std::to_string(recorded->index)}));

    // Deleted already: nothing happens again.
    const std::string after = card.Log();
    // A record already deleted is no longer found, by a delete or by a mark, and nothing is
    // written.
    result = DeleteRecords(card.store, std::vector<CallRecord*>{missed[1]});
    EXPECT_EQ(result.records.at(0).outcome, DeleteOutcome::kNotFound);
    EXPECT_EQ(result.deleted + result.failed, 0);
    EXPECT_FALSE(SetMark(card.store, *missed[1], true).found);
    EXPECT_EQ(card.Log(), after);
    card.store.RemoveObserver(&events);
}

TEST(RecordCommandsTest, BackupCommandsWriteTheRecordOfTheMonthFileAmongLookAlikes) {
    test::StoreSandbox sandbox;
    RecordStore store(sandbox.Volumes());
    store.SetBackupPath(sandbox.BackupPath());
    // A recording outside the backup path must not be removed; elsewhere.wav must survive.
    const auto copy = std::filesystem::path(sandbox.BackupPath()) / "VeskDeviceBackup/201108/x.wav";
    test::WriteFileBytes(copy, test::WavStubBytes(5000));
    const auto outside = sandbox.Root() / "elsewhere.wav";
    test::WriteFileBytes(outside, "keep");
    // Missed calls backed up without a recording all name the card's root.
    std::vector<CallRecord> records = {
        test::MakeBackupRecord(0, kCallMissed, u"D:\\"),
        test::MakeBackupRecord(1, kCallMissed, u"D:\\"),
        test::MakeBackupRecord(2, kCallMissed, u"D:\\"),
        test::MakeBackupRecord(3, kCallIncoming, copy.u16string()),
        test::MakeBackupRecord(4, kCallIncoming, outside.u16string())};
    sandbox.WriteBackupLog(0, 201108, records);
    for (const CallRecord& r : records) {
        // The store holds copies of the same records, so memory and file agree at every position.
        store.backupRecords.Append(std::make_unique<CallRecord>(r));
    }
    std::vector<CallRecord*> held;
    for (auto& r : store.backupRecords) {
        held.push_back(r.get());
    }
    EventLog events;
    store.AddObserver(&events);
    const auto file = sandbox.BackupLogFile(0, 201108);
    const std::string before = ReadBytes(file);

    EXPECT_TRUE(SetMark(store, *held[1], true).written);
    // Record 1 starts at 1076. Its mark is rawRecord[3] at 1076+4+3, and its marked field is at
    // 1076+144.
    std::vector<size_t> expected = {1076 + 4 + 3, 1076 + 144};  // rawRecord[3], marked
    EXPECT_EQ(ChangedOffsets(before, ReadBytes(file)), expected);

    const DeleteResult result =
        DeleteRecords(store, std::vector<CallRecord*>{held[2], held[3], held[4]});
    // Record 4 is kept with its recording and counts as failed.
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.records[1].recording, RemoveResult::kRemoved);
    EXPECT_EQ(result.records[2].outcome, DeleteOutcome::kRecordingKept);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // rawRecord[0] and valid of records 2 and 3; record 4 is untouched.
    expected.insert(expected.end(), {2 * 1076 + 4, 2 * 1076 + 132, 3 * 1076 + 4, 3 * 1076 + 132});
    EXPECT_EQ(ChangedOffsets(before, ReadBytes(file)), expected);
    // Backup records go from memory; observers hear of the deletion first.
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"deleted:2", "freed:2", "deleted:3", "freed:3"}));
    std::vector<int32_t> left;
    for (const auto& r : store.backupRecords) {
        left.push_back(r->index);
    }
    // Records 2 and 3 leave backupRecords; 0, 1 and 4 stay in order.
    EXPECT_EQ(left, (std::vector<int32_t>{0, 1, 4}));
    store.RemoveObserver(&events);
}

TEST(RecordCommandsTest, FailedWritesAreReportedAndOtherListsAreLeftAlone) {
    CardFixture card(0);
    test::CardEntry missed;
    missed.callType = kCallMissed;
    test::WriteFileBytes(card.root / "CallLog.dat",
                         test::Concat({test::Type0Record(missed), test::Type0Record(missed)}));
    card.Read();
    CallRecord* first = card.store.cardRecords.begin()->get();
    CallRecord* second = std::next(card.store.cardRecords.begin())->get();

    // A record of a list that is not shown is not the store's to change.
    card.store.ShowBackups(card.store.DevType());
    EXPECT_FALSE(SetMark(card.store, *first, true).found);
    EXPECT_EQ(first->marked, 0);
    EXPECT_EQ(DeleteRecords(card.store, std::vector<CallRecord*>{first}).records[0].outcome,
              DeleteOutcome::kNotFound);
    // Shows the card list again for the write failures that follow.
    card.store.ShowCard(card.store.DevType());

    // The call log lost its second record: that write fails and says so.
    const std::string log = card.Log();
    // Keeps the first record and 40 bytes of the second, so record 1 is torn.
    test::WriteFileBytes(card.root / "CallLog.dat", log.substr(0, 128 + 40));
    MarkResult mark = SetMark(card.store, *second, true);
    EXPECT_TRUE(mark.found && mark.marked);
    EXPECT_FALSE(mark.written);
    EXPECT_EQ(second->marked, 1);  // memory follows the request
    // The unmark write also fails, but memory goes back to 0 so the delete is not skipped as
    // marked.
    SetMark(card.store, *second, false);
    const DeleteResult result = DeleteRecords(card.store, std::vector<CallRecord*>{second});
    EXPECT_EQ(result.records[0].outcome, DeleteOutcome::kLogNotWritten);
    EXPECT_EQ(result.deleted, 0);
    EXPECT_FALSE(result.records[0].logWritten);
    // A delete whose log write failed leaves the record valid in memory.
    EXPECT_EQ(second->valid, 1);
    EXPECT_EQ(card.Log(), log.substr(0, 128 + 40));
}

TEST(RecordCommandsTest, AChangedFileIsNeverWrittenAtAnotherCallsPosition) {
    // The card's call log was rewritten after it was read: the 18 May missed call's position now
    // holds the outgoing call of the 21st.
    CardFixture card(0);
    WriteMayCalls(0, card.root);
    card.Read();
    CallRecord* missed18 = card.OfType(kCallMissed)[1];
    std::string log = card.Log();
    // Swaps positions 2 and 4: the missed call of the 18th and the outgoing call of the 21st.
    std::swap_ranges(log.begin() + 2 * 128, log.begin() + 3 * 128, log.begin() + 4 * 128);
    test::WriteFileBytes(card.root / "CallLog.dat", log);
    // The record's position now holds another call, so neither the mark nor the deletion is
    // written.
    EXPECT_FALSE(SetMark(card.store, *missed18, true).written);
    EXPECT_FALSE(
        DeleteRecords(card.store, std::vector<CallRecord*>{missed18}).records[0].logWritten);
    EXPECT_EQ(card.Log(), log);

    // A month file holding a call of another month: that month's own file is not touched.
    test::StoreSandbox sandbox;
    RecordStore store(sandbox.Volumes());
    store.SetBackupPath(sandbox.BackupPath());
    // The August file holds a September call. The store's copy of it is dated September, so its
    // own file is 201109, where position 0 holds an incoming call.
    sandbox.WriteBackupLog(0, 201108, {test::MakeBackupRecord(0, kCallMissed, u"D:\\", 2011, 9)});
    sandbox.WriteBackupLog(0, 201109, {test::MakeBackupRecord(0, kCallIncoming, u"D:\\", 2011, 9)});
    store.backupRecords.Append(
        std::make_unique<CallRecord>(test::MakeBackupRecord(0, kCallMissed, u"D:\\", 2011, 9)));
    const auto september = sandbox.BackupLogFile(0, 201109);
    const std::string before = ReadBytes(september);
    CallRecord* strayed = store.backupRecords.begin()->get();
    // The September file's record at position 0 is another call, so the write is refused.
    EXPECT_FALSE(SetMark(store, *strayed, true).written);
    EXPECT_FALSE(DeleteRecords(store, std::vector<CallRecord*>{strayed}).records[0].logWritten);
    EXPECT_EQ(ReadBytes(september), before);
}

TEST(RecordCommandsTest, ACardFolderBoundToItsLetterIsWrittenLikeAVolume) {
    test::StoreSandbox sandbox;
    RecordStore store(sandbox.Volumes());
    const auto root = sandbox.Root() / "copy-of-card";
    test::CardEntry e;
    e.path = "201108\\a.wav";
    test::CardEntry escaping = e;
    // Climbs two levels above the card, toward victim.wav in the sandbox root.
    escaping.path = "..\\..\\victim.wav";
    test::WriteFileBytes(root / "CallLog.dat",
                         test::Concat({test::Type0Record(e), test::Type0Record(escaping)}));
    test::WriteFileBytes(root / "201108/a.wav", test::WavStubBytes(5000));
    const auto victim = sandbox.Root() / "victim.wav";
    test::WriteFileBytes(victim, "keep");
    // A lower-case letter binds G. CardRoot then answers for G and gives nothing for H.
    store.BindCardFolder('g', root);
    ASSERT_EQ(store.CardRoot('G'), root);
    EXPECT_EQ(store.CardRoot('H'), std::nullopt);
    const std::string log = ReadBytes(root / "CallLog.dat");
    for (int i = 0; i < 2; ++i) {
        auto record = NewCallRecord();
        record->index = i;
        ParseType0Record(std::span(reinterpret_cast<const uint8_t*>(log.data()) + i * 128, 128),
                         record.get(), 'G');
        store.cardRecords.Append(std::move(record));
    }
    store.ShowCard(0);
    std::vector<CallRecord*> records;
    for (auto& r : store.cardRecords) {
        records.push_back(r.get());
    }

    // Marking record 0 first makes the following delete skip it.
    EXPECT_TRUE(SetMark(store, *records[0], true).written);
    const DeleteResult result = DeleteRecords(store, records);
    EXPECT_EQ(result.records[0].outcome, DeleteOutcome::kSkippedMarked);
    // A path climbing out of the card names no file of it: the record goes, the file stays.
    EXPECT_EQ(result.records[1].outcome, DeleteOutcome::kDeleted);
    EXPECT_EQ(result.records[1].recording, RemoveResult::kMissing);
    EXPECT_TRUE(std::filesystem::exists(victim));
    // Byte 3 is record 0's mark, and byte 128 is record 1's deletion byte.
    EXPECT_EQ(ChangedOffsets(log, ReadBytes(root / "CallLog.dat")), (std::vector<size_t>{3, 128}));
    // Unmarks record 0 so that the next delete goes through and removes a.wav.
    SetMark(store, *records[0], false);
    EXPECT_EQ(DeleteRecords(store, std::vector<CallRecord*>{records[0]}).records[0].recording,
              RemoveResult::kRemoved);
    EXPECT_FALSE(std::filesystem::exists(root / "201108/a.wav"));
}

// The record view while a backup or a repair writes the card: nothing changes, in memory either.
TEST(RecordCommandsTest, ABusyCardIsLeftAsItWas) {
    CardFixture card(0);
    WriteMayCalls(0, card.root);
    card.Read();
    const std::string log = card.Log();
    CallRecord* incoming = card.OfType(kCallIncoming).at(0);
    const auto recording = card.root / "201105/20110510093015-I-0123456789.wav";
    test::WriteFileBytes(recording, test::WavStubBytes(5000));
    // A lock held on the card folder stands for another run writing the card.
    FolderLock otherRun;
    ASSERT_EQ(otherRun.TryLock(card.root), FolderLock::Status::kLocked);

    const std::vector<MarkResult> marks =
        ToggleMarks(card.store, std::vector<CallRecord*>{incoming});
    // The command reports busy, writes nothing and leaves the mark in memory at 0.
    EXPECT_TRUE(marks.at(0).busy);
    EXPECT_FALSE(marks[0].written);
    EXPECT_FALSE(marks[0].marked);
    EXPECT_EQ(incoming->marked, 0);
    const DeleteResult deletion = DeleteRecords(card.store, std::vector<CallRecord*>{incoming});
    EXPECT_EQ(deletion.records.at(0).outcome, DeleteOutcome::kBusy);
    EXPECT_EQ(deletion.failed, 1);
    EXPECT_TRUE(std::filesystem::exists(recording));
    EXPECT_EQ(incoming->valid, 1);
    EXPECT_EQ(card.Log(), log);

    // Once the lock is released, the same command writes.
    otherRun.Unlock();
    EXPECT_TRUE(SetMark(card.store, *incoming, true).written);
}

// Ordinary calls whose recorder path or number reaches past what the loader keeps of a backup
// record: a Tandro call from a mobile (49 characters of path), an Orvix call of 15 digits.
struct LongCall {
    int devType;
    const char* number;
};
// A device type 1 call from an 11-digit number and a device type 0 call of 15 digits.
constexpr LongCall kLongCalls[] = {{1, "13800138000"}, {0, "861380013800012"}};

TEST(RecordCommandsTest, CallsWithLongNumbersAreMarkedAndDeletedOnTheCard) {
    for (const LongCall& call : kLongCalls) {
        SCOPED_TRACE(call.number);
        CardFixture card(call.devType);
        test::CardEntry e;
        e.number = call.number;
        e.path = test::RecorderPath(call.devType, e, 15);
        std::string relative = e.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        test::WriteFileBytes(card.root / relative, test::WavStubBytes(5000));
        // Two identical records, so the write must find the second by its index alone.
        test::WriteFileBytes(
            card.root / "CallLog.dat",
            test::Concat({test::CardRecord(call.devType, e), test::CardRecord(call.devType, e)}));
        card.Read();
        ASSERT_EQ(card.store.cardRecords.Count(), 2u);
        CallRecord* second = std::next(card.store.cardRecords.begin())->get();
        const std::string before = card.Log();
        // One record size is the offset of record 1.
        const size_t at = static_cast<size_t>(card.RecordSize());

        EXPECT_TRUE(SetMark(card.store, *second, true).written);
        EXPECT_EQ(ChangedOffsets(before, card.Log()), std::vector<size_t>{at + 3});
        SetMark(card.store, *second, false);
        const DeleteResult result = DeleteRecords(card.store, std::vector<CallRecord*>{second});
        EXPECT_EQ(result.records.at(0).outcome, DeleteOutcome::kDeleted);
        EXPECT_EQ(result.records[0].recording, RemoveResult::kRemoved);
        // After the unmark, only record 1's deletion byte differs from the start.
        EXPECT_EQ(ChangedOffsets(before, card.Log()), std::vector<size_t>{at});
        EXPECT_FALSE(std::filesystem::exists(card.root / relative));
    }
}

TEST(RecordCommandsTest, BackupRecordsOfLongNumbersAreMarkedAndDeleted) {
    for (const LongCall& call : kLongCalls) {
        SCOPED_TRACE(call.number);
        test::StoreSandbox sandbox;
        RecordStore store(sandbox.Volumes());
        store.SetBackupPath(sandbox.BackupPath());
        // The backup list is shown before records are added, so the commands find them.
        store.ShowBackups(call.devType);
        const auto copy =
            std::filesystem::path(sandbox.BackupPath()) / "VeskDeviceBackup/201108/x.wav";
        test::WriteFileBytes(copy, test::WavStubBytes(5000));
        test::CardEntry e;
        e.number = call.number;
        std::u16string number(call.number, call.number + std::strlen(call.number));
        const std::string path = "G:\\" + test::RecorderPath(call.devType, e, 15);
        std::vector<CallRecord> records = {
            test::MakeBackupRecord(0, kCallMissed, u"D:\\"),
            test::MakeBackupRecord(1, kCallIncoming, copy.u16string())};
        for (CallRecord& r : records) {
            SetFieldText(r.number, number);
            SetFieldText(r.cardPath, std::u16string(path.begin(), path.end()));
        }
        sandbox.WriteBackupLog(call.devType, 201108, records);
        for (CallRecord r : records) {
            ApplyBackupTextLimits(r);  // as the loader reads them
            store.backupRecords.Append(std::make_unique<CallRecord>(r));
        }
        CallRecord* missed = store.backupRecords.begin()->get();
        CallRecord* recorded = std::next(store.backupRecords.begin())->get();
        const auto file = sandbox.BackupLogFile(call.devType, 201108);
        const std::string before = ReadBytes(file);

        // Record 0 is marked at 4+3 and 144.
        EXPECT_TRUE(SetMark(store, *missed, true).written);
        const DeleteResult result = DeleteRecords(store, std::vector<CallRecord*>{recorded});
        EXPECT_EQ(result.deleted, 1);
        EXPECT_EQ(result.records.at(0).outcome, DeleteOutcome::kDeleted);
        EXPECT_TRUE(result.records[0].logWritten);
        EXPECT_FALSE(std::filesystem::exists(copy));
        // 1076+4 and 1076+132 are record 1's rawRecord[0] and valid, which the delete clears.
        EXPECT_EQ(ChangedOffsets(before, ReadBytes(file)),
                  (std::vector<size_t>{4 + 3, 144, 1076 + 4, 1076 + 132}));
    }
}

// A delete whose record cannot be written changes nothing: the recording stays, and so does the
// record, in its file and in memory, and it counts as not deleted.
TEST(RecordCommandsTest, ADeleteThatCannotWriteItsRecordKeepsTheRecording) {
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "backup" : "card");
        CardFixture card(0);
        WriteMayCalls(0, card.root);
        card.Read();
        CallRecord* record = card.OfType(kCallIncoming).at(0);
        auto recording = card.root / "201105/20110510093015-I-0123456789.wav";
        auto log = card.root / "CallLog.dat";
        // The file was rewritten since it was read: another call now lies at the record's position.
        std::string changed = card.Log();
        // Swaps records 0 and 1, so the missed call of the 6th now lies at the incoming call's
        // position.
        std::swap_ranges(changed.begin() + 128, changed.begin() + 2 * 128, changed.begin());
        if (backup) {
            card.store.SetBackupPath(card.sandbox.BackupPath());
            card.store.ShowBackups(card.store.DevType());
            recording =
                std::filesystem::path(card.sandbox.BackupPath()) / "VeskDeviceBackup/201105/a.wav";
            // Two May calls. records[0] is moved to the 6th, and records[1] names the backup
            // recording.
            std::vector<CallRecord> records = {test::MakeBackupRecord(0, 2, u"D:\\", 2011, 5),
                                               test::MakeBackupRecord(1, 2, u"D:\\", 2011, 5)};
            records[0].startTime.day = 6;
            SetFieldText(records[1].filePath, recording.u16string());
            // The store holds records[1]'s copy, whose index is 1.
            card.store.backupRecords.Append(std::make_unique<CallRecord>(records[1]));
            record = card.store.backupRecords.begin()->get();
            // After the swap, the file holds records[0] at position 1, so the stored copy no
            // longer matches its position.
            std::swap(records[0], records[1]);
            card.sandbox.WriteBackupLog(0, 201105, records);
            log = card.sandbox.BackupLogFile(0, 201105);
        } else {
            test::WriteFileBytes(log, changed);
        }
        // The recording is written in both cases, so keeping it is what the test checks.
        test::WriteFileBytes(recording, test::WavStubBytes(5000));
        const std::string before = ReadBytes(log);
        EventLog events;
        card.store.AddObserver(&events);

        const DeleteResult result = DeleteRecords(card.store, std::vector<CallRecord*>{record});
        EXPECT_EQ(result.deleted, 0);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(result.records.at(0).outcome, DeleteOutcome::kLogNotWritten);
        EXPECT_FALSE(result.records[0].logWritten);
        EXPECT_TRUE(std::filesystem::exists(recording));
        EXPECT_EQ(ReadBytes(log), before);
        EXPECT_EQ(record->valid, 1);
        // No deletion took place, so observers hear nothing.
        EXPECT_TRUE(events.events.empty());
        card.store.RemoveObserver(&events);
    }
}

}  // namespace
}  // namespace orvix
