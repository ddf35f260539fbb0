// The backup's rule of "the same call": nothing a user or a repair changes on the card after a
// backup stores a call again, look-alike calls without recording are each stored, deleted records
// never are, and a recording that went away is a failure, never a placeholder.
#include "core/backup/CallIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/backup/BackupRun.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordsFromFiles.h"
#include "support/backup/BackupSandbox.h"
#include "support/backup/CliCard.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::BackupSandbox;
using test::CardRecordEntry;
using test::RecordingBytes;

// The file name part of kRecorded; it is also the recording's key and the store copy's name.
constexpr const char* kRecorded = "201108\\20110810093015-I-123.wav";
constexpr const char* kRecordedName = "20110810093015-I-123.wav";

// A recorded call with 5000 bytes of recording content, each byte 3, at the sandbox's default
// start time.
CardRecordEntry Recorded() {
    CardRecordEntry e;
    e.relativePath = kRecorded;
    e.recording = RecordingBytes(5000, 3);
    return e;
}

// A missed call as the recorder logs it: no recording, and no path at all.
CardRecordEntry Missed(int second = 0) {
    CardRecordEntry e;
    e.callType = kCallMissed;
    e.number = u"555";
    e.hour = 12;
    e.minute = 0;
    // The start second is part of a missed call's key, so a different second makes a different
    // call.
    e.second = second;
    return e;
}

// Runs over every card record with no stop flag and no listener; copy mode unless move is set.
BackupRunSummary BackUpCard(BackupSandbox& box, bool move = false) {
    CardRecordsSource source(box.Store().cardRecords);
    return RunBackup(box.Settings(move), source);
}

// Counts only records with valid == 1. A placeholder's record replaced by its recording stays in
// the file with valid 0, so this count can be lower than the file's record count.
size_t ValidLogRecords(const BackupSandbox& box) {
    size_t valid = 0;
    for (const CallRecord& r : box.LogRecords(201108)) {
        valid += r.valid == 1 ? 1 : 0;
    }
    return valid;
}

// Files in the store's day folders.
std::vector<std::string> StoreCopies(const BackupSandbox& box) {
    std::vector<std::string> files;
    for (const std::string& f : box.AllFiles()) {
        // Matches the device-type-0 root's month folder and keeps only the file name, so the order
        // follows AllFiles.
        if (f.find("VeskDeviceBackup/201108/") != std::string::npos) {
            files.push_back(f.substr(f.rfind('/') + 1));
        }
    }
    return files;
}

// The record a repair writes for the recording, read back as the loader reads it.
CallRecord RebuiltByRepair(const CallRecord& original, char drive) {
    auto bytes = BuildCardRecordFromFile(kRecordedName, 0, 3);
    CallRecord rebuilt{};
    EXPECT_TRUE(bytes);
    if (bytes) {
        ParseCardRecord(0, *bytes, &rebuilt, drive);
    }
    // Takes the original's index, so only the fields a repair rewrites differ from the backed-up
    // record.
    rebuilt.index = original.index;
    return rebuilt;
}

// Each case backs up a recorded and a missed call, then changes the card's records without
// changing which calls they are, and reruns. Nothing may be appended or fail, every card record
// (three when the record is doubled) counts as already in the store, the log keeps two valid
// records, and the store holds only the copy and the missed call's placeholder, named from its
// start time and number.
TEST(CallIdentityTest, ChangesMadeAfterABackupNeverStoreTheCallAgain) {
    using Change = std::function<void(BackupSandbox&, CallRecord & recorded, CallRecord & missed)>;
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"a mark",
         [](BackupSandbox&, CallRecord& recorded, CallRecord& missed) {
             for (CallRecord* r : {&recorded, &missed}) {
                 r->marked = 1;
                 r->rawRecord[3] = 1;
             }
         }},
        {"a remark",
         [](BackupSandbox&, CallRecord& recorded, CallRecord& missed) {
             for (CallRecord* r : {&recorded, &missed}) {
                 std::memcpy(r->rawRecord + 5, "RM:call back", 12);
             }
         }},
        {"a contact's name",
         [](BackupSandbox&, CallRecord& recorded, CallRecord& missed) {
             SetFieldText(recorded.name, u"Alice");
             SetFieldText(missed.name, u"Bob");
         }},
        {"other durations",
         [](BackupSandbox&, CallRecord& recorded, CallRecord& missed) {
             recorded.callSeconds = 99;
             recorded.recordSeconds = 98;
             missed.callSeconds = 7;
         }},
        {"a repair's rebuilt record",
         [](BackupSandbox& box, CallRecord& recorded, CallRecord&) {
             recorded = RebuiltByRepair(recorded, box.Drive());
         }},
        {"the record twice on the card",
         [](BackupSandbox& box, CallRecord&, CallRecord&) { box.AddCardRecord(Recorded()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackupSandbox box;
        CallRecord& recorded = box.AddCardRecord(Recorded());
        CallRecord& missed = box.AddCardRecord(Missed());
        ASSERT_EQ(BackUpCard(box).appended, 2u);

        c.change(box, recorded, missed);
        const BackupRunSummary again = BackUpCard(box);
        EXPECT_EQ(again.appended, 0u);
        EXPECT_EQ(again.failed, 0u);
        EXPECT_EQ(again.alreadyInStore, box.Store().cardRecords.Count());
        EXPECT_EQ(ValidLogRecords(box), 2u);
        EXPECT_EQ(StoreCopies(box),
                  (std::vector<std::string>{kRecordedName, "20110810120000-I-555.wav.tmp"}));
    }
}

// Missed calls with equal type, start time and number are told apart by how many of them the card
// holds: two give two placeholders, the second suffixed "~2". A fresh read of the same two, one
// now marked, adds nothing, and a third such call adds one. A recorded call with the same number
// and hour is still stored, since its key is its recording.
TEST(CallIdentityTest, LookAlikeCallsWithoutRecordingAreEachStoredOnce) {
    BackupSandbox box;
    // Read from the card afresh, as the next load has them.
    auto readCard = [&box](int count) {
        box.Store().cardRecords.Clear();
        for (int i = 0; i < count; ++i) {
            box.AddCardRecord(Missed());
        }
    };
    readCard(2);
    EXPECT_EQ(BackUpCard(box).appended, 2u);
    EXPECT_EQ(StoreCopies(box), (std::vector<std::string>{"20110810120000-I-555.wav.tmp",
                                                          "20110810120000-I-555~2.wav.tmp"}));

    readCard(2);
    box.Store().cardRecords.begin()->get()->marked = 1;
    const BackupRunSummary same = BackUpCard(box);
    EXPECT_EQ(same.appended, 0u);
    EXPECT_EQ(same.alreadyInStore, 2u);

    readCard(3);  // the same number called again in that minute
    EXPECT_EQ(BackUpCard(box).appended, 1u);
    EXPECT_EQ(ValidLogRecords(box), 3u);

    // A call with a recording is told apart by its recording, not by who called when.
    CardRecordEntry recorded = Recorded();
    recorded.number = u"555";
    recorded.hour = 12;
    box.AddCardRecord(recorded);
    EXPECT_EQ(BackUpCard(box).appended, 1u);
}

// Records with valid 0 are counted in deleted, neither appended nor failed, and the run is still
// AllDone. Only the 30-second missed call gets a placeholder and a log record.
TEST(CallIdentityTest, DeletedRecordsAreNeverBackedUp) {
    BackupSandbox box;
    box.AddCardRecord(Recorded()).valid = 0;
    box.AddCardRecord(Missed()).valid = 0;
    box.AddCardRecord(Missed(30));

    const BackupRunSummary run = BackUpCard(box);
    EXPECT_EQ(run.appended, 1u);
    EXPECT_EQ(run.deleted, 2u);
    EXPECT_EQ(run.failed, 0u);
    EXPECT_TRUE(run.AllDone());
    EXPECT_EQ(StoreCopies(box), std::vector<std::string>{"20110810120030-I-555.wav.tmp"});
    EXPECT_EQ(box.LogRecords(201108).size(), 1u);
}

// A recording that cannot be read is a failure in both copy and move runs, leaving no copy,
// placeholder or log record. In one case the file is gone while the record says 30 seconds were
// recorded; in the other the whole card is emptied, and with recordSeconds 0 the record still
// fails.
TEST(CallIdentityTest, ARecordingThatWentAwayIsAFailureNotAPlaceholder) {
    const struct {
        const char* what;
        int recordSeconds;
        std::function<void(BackupSandbox&)> takeAway;
    } cases[] = {
        {"the card logged a recording that is gone", 30,
         [](BackupSandbox& box) { fs::remove(box.Card() / "201108" / kRecordedName); }},
        {"the card was taken out", 0,
         [](BackupSandbox& box) {
             for (const auto& entry : fs::directory_iterator(box.Card())) {
                 fs::remove_all(entry.path());
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackupSandbox box;
        box.AddCardRecord(Recorded()).recordSeconds = c.recordSeconds;
        c.takeAway(box);

        for (bool move : {false, true}) {
            const BackupRunSummary run = BackUpCard(box, move);
            EXPECT_EQ(run.appended, 0u);
            EXPECT_EQ(run.failed, 1u);
            EXPECT_FALSE(run.AllDone());
            EXPECT_TRUE(StoreCopies(box).empty());
            EXPECT_TRUE(box.LogRecords(201108).empty());
        }

        // With the card back, the recording is stored.
        test::WriteFileBytes(box.Card() / "CallLog.dat", std::string(128, '\0'));
        test::WriteFileBytes(box.Card() / "201108" / kRecordedName, RecordingBytes(5000, 3));
        EXPECT_EQ(BackUpCard(box).appended, 1u);
        EXPECT_EQ(StoreCopies(box), std::vector<std::string>{kRecordedName});
    }
}

// A recording missing from the card first gets a placeholder. When it appears, the next run copies
// it, flags the placeholder's record valid 0, appends a valid record for the copy and leaves no
// ".tmp". A move also removes the card file; in copy mode a further run adds nothing.
TEST(CallIdentityTest, APlaceholderGivesWayToItsRecordingWhenItAppears) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        BackupSandbox box;
        CardRecordEntry entry = Recorded();
        entry.recording.reset();  // not on the card, and none logged
        box.AddCardRecord(entry);
        ASSERT_EQ(BackUpCard(box).appended, 1u);
        ASSERT_EQ(StoreCopies(box), std::vector<std::string>{std::string(kRecordedName) + ".tmp"});

        test::WriteFileBytes(box.Card() / "201108" / kRecordedName, RecordingBytes(5000, 3));
        const BackupRunSummary run = BackUpCard(box, move);
        EXPECT_EQ(run.appended, 1u);
        EXPECT_TRUE(run.AllDone());
        EXPECT_EQ(StoreCopies(box), std::vector<std::string>{kRecordedName});
        EXPECT_EQ(
            test::ReadFileBytes(box.StoreFile(std::string("201108/20110810/") + kRecordedName)),
            RecordingBytes(5000, 3));
        auto log = box.LogRecords(201108);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].valid, 0);  // the placeholder's record, flagged as a delete flags it
        EXPECT_EQ(log[1].valid, 1);
        EXPECT_EQ(FieldUtf8(log[1].filePath),
                  box.StoreFile(std::string("201108/20110810/") + kRecordedName).string());
        EXPECT_EQ(fs::exists(box.Card() / "201108" / kRecordedName), !move);

        if (!move) {
            EXPECT_EQ(BackUpCard(box).appended, 0u);
            EXPECT_EQ(ValidLogRecords(box), 1u);
        }
    }
}

// RecordingKeyOf is the card path's file name, so drive and folders do not matter, and there is no
// key for a bare root or a name too short for a start time. NoRecordingKeyOf ignores mark,
// durations and name but changes with call type, start second and number.
TEST(CallIdentityTest, KeysFollowTheRecordingOrTheCall) {
    CallRecord a{};
    SetFieldText(a.cardPath, u"G:\\RECORD\\201108\\20110810093015-I-123.wav");
    EXPECT_EQ(RecordingKeyOf(a), "20110810093015-I-123.wav");
    CallRecord b = a;
    SetFieldText(b.cardPath, u"H:\\201108\\20110810093015-I-123.wav");  // another card, a repair
    EXPECT_EQ(RecordingKeyOf(b), RecordingKeyOf(a));
    SetFieldText(b.cardPath, u"G:\\");
    EXPECT_FALSE(RecordingKeyOf(b));
    SetFieldText(b.cardPath, u"G:\\x-1.wav");
    EXPECT_FALSE(RecordingKeyOf(b));

    CallRecord missed{};
    missed.callType = kCallMissed;
    missed.startTime = {2011, 8, 0, 10, 12, 0, 5, 0};
    SetFieldText(missed.number, u"555");
    CallRecord other = missed;
    other.marked = 1;
    other.callSeconds = 9;
    SetFieldText(other.name, u"Bob");
    EXPECT_EQ(NoRecordingKeyOf(other), NoRecordingKeyOf(missed));
    for (auto change : std::vector<std::function<void(CallRecord&)>>{
             [](CallRecord& r) { r.callType = kCallIncoming; },
             [](CallRecord& r) { r.startTime.second = 6; },
             [](CallRecord& r) { SetFieldText(r.number, u"556"); },
         }) {
        CallRecord changed = missed;
        change(changed);
        EXPECT_NE(NoRecordingKeyOf(changed), NoRecordingKeyOf(missed));
    }
}

}  // namespace
}  // namespace orvix
