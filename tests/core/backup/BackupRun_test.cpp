/*
 * Tests that RunBackup copies card recordings into the store's month and day folders and appends
 * one record per call to the month's log. They also check that a move removes card files, and the
 * card's CallLog.dat, only when records really reached the store. Each test fills a BackupSandbox
 * with card records and runs RunBackup over a CardRecordsSource or a pointer list, usually through
 * RunOverCard and its Collect listener. It then checks the summary, the per-record results, the
 * files on card and store, and the log read back through LogRecords. Failure paths are driven by
 * ScopedFileFault, a FolderLock held by someone else, and listeners that set the stop flag or grow
 * the card log while the run is under way.
 */
#include "core/backup/BackupRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardWriteBack.h"
#include "core/store/RecordLoader.h"
#include "support/backup/BackupSandbox.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::BackupSandbox;
using test::CardRecordEntry;
using test::RecordingBytes;

// Card-relative paths in the recorder's naming: month folder, then a 14-digit start time, a
// direction letter and the number. The store files them under month and day folders (see the path
// checked after the first run).
constexpr const char* kFirst = "201108\\20110810093015-I-123.wav";
constexpr const char* kSecond = "201108\\20110811101500-O-456.wav";

// Builds a card record whose number is cut from the path between the last '-' and the last '.'.
// For kFirst that span is "123". The recording is filled with the day as a byte, so copies made on
// different days differ and can be checked by content.
CardRecordEntry Entry(const char* path, int day, int hour, size_t size = 5000) {
    CardRecordEntry s;
    s.relativePath = path;
    s.day = day;
    s.hour = hour;
    s.recording = RecordingBytes(size, static_cast<char>(day));
    std::string_view p = path;
    std::string number(p.substr(p.rfind('-') + 1, p.rfind('.') - p.rfind('-') - 1));
    // Widening each char to char16_t is only right for ASCII, which holds for the digits in the
    // paths passed here.
    s.number = std::u16string(number.begin(), number.end());
    return s;
}

// Keeps the count announced at start and every per-record result, in the order RecordFinished is
// called.
class Collect : public BackupRunListener {
public:
    void RunStarted(size_t count) override { total = count; }
    void RecordFinished(const BackupRecordResult& r) override { results.push_back(r); }
    size_t total = 0;
    std::vector<BackupRecordResult> results;
};

struct RunOutcome {
    BackupRunSummary summary;
    std::vector<BackupRecordResult> results;
};

// Runs over every card record in the sandbox. When a test passes its own listener, Collect is not
// handed to RunBackup, so the returned results are empty and only the summary means anything.
RunOutcome RunOverCard(BackupSandbox& box, bool move, const std::atomic<bool>* stop = nullptr,
                       BackupRunListener* extra = nullptr) {
    Collect collect;
    CardRecordsSource source(box.Store().cardRecords);
    auto summary = RunBackup(box.Settings(move), source, stop, extra ? extra : &collect);
    return {summary, collect.results};
}

// Reads a whole file as binary; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Copy mode: both recordings reach the store, the card files stay, and the month's log gains one
// record per call in run order. Each record's filePath names the store copy, while cardPath keeps
// the drive letter and backslashed card path.
TEST(BackupRunTest, CopiesTheRecordingAndAppendsTheRecord) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    box.AddCardRecord(Entry(kSecond, 11, 10));

    auto run = RunOverCard(box, false);
    EXPECT_EQ(run.summary.end, BackupRunEnd::kCompleted);
    EXPECT_EQ(run.summary.appended, 2u);
    EXPECT_FALSE(run.summary.callLogDeleted);

    // The day folder is the first 8 digits of the file name, so "201108\\20110810093015-I-123.wav"
    // becomes "201108/20110810/20110810093015-I-123.wav" under the store.
    fs::path copy = box.StoreFile("201108/20110810/20110810093015-I-123.wav");
    EXPECT_EQ(Bytes(copy), RecordingBytes(5000, 10));
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));

    auto log = box.LogRecords(201108);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(FieldUtf8(log[0].filePath), copy.string());
    EXPECT_EQ(FieldUtf8(log[0].cardPath), std::string{box.Drive()} + ":\\" + kFirst);
    EXPECT_EQ(log[0].callType, 2);
    EXPECT_EQ(FieldText(log[0].number), u"123");
    EXPECT_EQ(FieldText(log[1].number), u"456");

    // The store's copies carry their place in the month's file.
    ASSERT_EQ(box.Store().backupRecords.Count(), 2u);
    // Indexes must run 0, 1, ... in append order, matching each record's position in the month
    // file; results[1].index == 1 ties the second call to the file's second slot.
    int expected = 0;
    for (const auto& r : box.Store().backupRecords) {
        EXPECT_EQ(r->index, expected++);
    }
    EXPECT_EQ(run.results[1].index, 1);
    EXPECT_EQ(run.results[0].destination, copy.string());
    // The card's own record still names the card.
    EXPECT_EQ(FieldUtf8(box.Store().cardRecords.begin()->get()->filePath),
              std::string{box.Drive()} + ":\\" + kFirst);
}

// A note with no path and no number is appended like a recorded call. On the second run both count
// as alreadyInStore, nothing is appended, and the month file stays at two records.
TEST(BackupRunTest, ASecondRunAppendsNothing) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    CardRecordEntry note;  // a note without recording
    note.relativePath = "";
    note.callType = 5;
    note.number = u"";
    box.AddCardRecord(note);

    EXPECT_EQ(RunOverCard(box, false).summary.appended, 2u);
    auto again = RunOverCard(box, false);
    EXPECT_EQ(again.summary.appended, 0u);
    EXPECT_EQ(again.summary.alreadyInStore, 2u);
    EXPECT_EQ(box.LogRecords(201108).size(), 2u);
}

// The note is named from the start time the sandbox gives the entry plus "-NOTE.wav". That name is
// written back into the card record's cardPath, and the store gets an empty ".tmp" placeholder
// that the log record points at.
TEST(BackupRunTest, ANoteWithoutRecordingGetsANameAndAPlaceholder) {
    BackupSandbox box;
    CardRecordEntry note;
    note.relativePath = "";
    note.callType = 5;
    note.number = u"";
    CallRecord& card = box.AddCardRecord(note);

    auto run = RunOverCard(box, false);
    ASSERT_EQ(run.summary.appended, 1u);
    std::string name = "20110810093015-NOTE.wav";
    EXPECT_EQ(FieldUtf8(card.cardPath), std::string{box.Drive()} + ":\\201108\\" + name);
    fs::path placeholder = box.StoreFile("201108/20110810/" + name + ".tmp");
    EXPECT_TRUE(fs::exists(placeholder));
    EXPECT_EQ(fs::file_size(placeholder), 0u);
    auto log = box.LogRecords(201108);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(FieldUtf8(log[0].filePath), placeholder.string());
}

// A move in which every record is appended removes each card recording and CallLog.dat and sets
// callLogDeleted; the store copy keeps the card file's bytes.
TEST(BackupRunTest, MoveDeletesTheCardFilesAndTheLogAfterACompleteRun) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    box.AddCardRecord(Entry(kSecond, 11, 10));

    auto run = RunOverCard(box, true);
    EXPECT_EQ(run.summary.appended, 2u);
    EXPECT_TRUE(run.summary.callLogDeleted);
    EXPECT_FALSE(fs::exists(box.Card() / "CallLog.dat"));
    EXPECT_FALSE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
    EXPECT_EQ(Bytes(box.StoreFile("201108/20110811/20110811101500-O-456.wav")),
              RecordingBytes(5000, 11));
    EXPECT_TRUE(run.results[0].cardFileRemoved);
}

// A copy run stores both calls, then the second copy is overwritten with "short". In the move run
// the first call matches its copy, so its card file is removed even though nothing is appended.
// The second finds a different file under its name, reports kDifferentCopyExists and keeps its
// card file. Since that call is not in the store, CallLog.dat is kept.
TEST(BackupRunTest, MoveWithAnExistingCopyDeletesTheCardFileOnlyWhenItIsTheSame) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    box.AddCardRecord(Entry(kSecond, 11, 10));
    ASSERT_EQ(RunOverCard(box, false).summary.appended, 2u);
    // A different file under the second name (say, a copy cut short by another program).
    test::WriteFileBytes(box.StoreFile("201108/20110811/20110811101500-O-456.wav"), "short");

    auto run = RunOverCard(box, true);
    EXPECT_EQ(run.summary.appended, 0u);
    EXPECT_EQ(run.results[0].outcome, BackupOutcome::kAlreadyInStore);
    EXPECT_TRUE(run.results[0].cardFileRemoved);
    EXPECT_FALSE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
    EXPECT_EQ(run.results[1].outcome, BackupOutcome::kDifferentCopyExists);
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110811101500-O-456.wav"));
    // One record did not reach the store: the card keeps its log.
    EXPECT_FALSE(run.summary.callLogDeleted);
    EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
    EXPECT_EQ(box.LogRecords(201108).size(), 2u);
}

// Two moves that must keep the card log: one stopped part way, and one over a selection of records
// rather than the card's whole log.
TEST(BackupRunTest, AStoppedOrSelectedMoveKeepsTheCallLog) {
    {
        BackupSandbox box;
        box.AddCardRecord(Entry(kFirst, 10, 9));
        box.AddCardRecord(Entry(kSecond, 11, 10));
        std::atomic<bool> stop{false};
        // Setting the stop flag after the first record ends the run with kStopped after one
        // record, so the second recording stays on the card.
        struct StopAfterFirst : BackupRunListener {
            std::atomic<bool>* stop;
            void RecordFinished(const BackupRecordResult&) override { *stop = true; }
        } listener;
        listener.stop = &stop;
        auto run = RunOverCard(box, true, &stop, &listener);
        EXPECT_EQ(run.summary.end, BackupRunEnd::kStopped);
        EXPECT_EQ(run.summary.records, 1u);
        EXPECT_FALSE(run.summary.callLogDeleted);
        EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
        EXPECT_TRUE(fs::exists(box.Card() / "201108/20110811101500-O-456.wav"));
    }
    {
        BackupSandbox box;
        CallRecord& a = box.AddCardRecord(Entry(kFirst, 10, 9));
        CallRecord& b = box.AddCardRecord(Entry(kSecond, 11, 10));
        // The selection has a null entry between the two records. Both are still appended, yet the
        // card log is not deleted for a selected run.
        RecordPointersSource selected({&a, nullptr, &b});
        auto summary = RunBackup(box.Settings(true), selected);
        EXPECT_EQ(summary.appended, 2u);
        EXPECT_FALSE(summary.callLogDeleted);
        EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
    }
}

// Writes to the store fail after 100000 bytes, so the 400000-byte first recording fails mid-copy
// while the 5000-byte second fits. The failure leaves no partial file and no log record, the run
// goes on to append the second, and the move keeps the first card file and the card log.
TEST(BackupRunTest, ACopyThatFailsPartWayLeavesNothingAndTheRunGoesOn) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9, 400000));  // too big for the "disk"
    box.AddCardRecord(Entry(kSecond, 11, 10, 5000));
    RunOutcome run;
    {
        // The fault applies to the store root only for this scope, so later checks read the files
        // normally.
        ScopedFileFault full(box.StoreRoot(), {.failAfterBytes = 100000});
        run = RunOverCard(box, true);
    }
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[0].outcome, BackupOutcome::kCopyFailed);
    EXPECT_EQ(run.results[1].outcome, BackupOutcome::kAppended);
    EXPECT_EQ(run.summary.failed, 1u);
    // The day folder must exist and be empty; a leftover partial copy would make this fail.
    EXPECT_TRUE(fs::is_empty(box.StoreFile("201108/20110810")));  // no partial file
    auto log = box.LogRecords(201108);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(FieldText(log[0].number), u"456");
    // The recording that could not be moved keeps its file and its entry on the card.
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
    EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
    EXPECT_FALSE(run.summary.callLogDeleted);
}

// With the flush failing, the copy is written and logged but not known to be on disk. The move
// therefore keeps the card file, counts it in notMoved, sets flushFailed and leaves AllDone false.
TEST(BackupRunTest, ACopyThatCannotBeFlushedIsNotMoved) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    RunOutcome run;
    {
        ScopedFileFault flushFails(box.StoreRoot(), {.failSync = true});
        run = RunOverCard(box, true);
    }
    ASSERT_EQ(run.results.size(), 1u);
    // In the store, but not known to be on its disk: copied, not moved.
    EXPECT_TRUE(run.results[0].cardFileKept);
    EXPECT_FALSE(run.results[0].cardFileRemoved);
    EXPECT_EQ(run.summary.notMoved, 1u);
    EXPECT_TRUE(run.summary.flushFailed);
    EXPECT_FALSE(run.summary.AllDone());
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
    EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
    EXPECT_FALSE(run.summary.callLogDeleted);

    // Once the disk takes it, a rerun moves it without a second record.
    auto again = RunOverCard(box, true);
    EXPECT_TRUE(again.summary.AllDone());
    EXPECT_TRUE(again.results[0].cardFileRemoved);
    EXPECT_EQ(box.LogRecords(201108).size(), 1u);
    EXPECT_TRUE(again.summary.callLogDeleted);
}

// A directory sits where the month's log file belongs, so the append cannot happen. The copy
// already made is removed from the store, the card keeps its file and log, and no backup record
// enters the in-memory store.
TEST(BackupRunTest, AnUnwritableLogTakesTheCopyBack) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    fs::create_directories(box.StoreFile("CallLog/201108CallLogBK.dat"));  // cannot be opened

    auto run = RunOverCard(box, true);
    EXPECT_EQ(run.results[0].outcome, BackupOutcome::kLogNotWritable);
    EXPECT_FALSE(fs::exists(box.StoreFile("201108/20110810/20110810093015-I-123.wav")));
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
    EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
    EXPECT_TRUE(box.Store().backupRecords.Empty());
}

// The month file holds one whole record followed by 500 stray bytes. The run writes right after
// the whole record, at index 1, and the file ends exactly two records long, so no stray tail
// remains.
TEST(BackupRunTest, AnAppendGoesAfterTheLastWholeRecord) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    CallRecord earlier = test::MakeBackupRecord(0, 2, u"/elsewhere/x.wav");
    std::string torn = test::RecordBytes({earlier}) + std::string(500, '\x01');
    test::WriteFileBytes(box.Sandbox().BackupLogFile(0, 201108), torn);

    auto run = RunOverCard(box, false);
    EXPECT_EQ(run.results[0].index, 1);
    EXPECT_EQ(fs::file_size(box.Sandbox().BackupLogFile(0, 201108)), 2 * sizeof(CallRecord));
    auto log = box.LogRecords(201108);
    EXPECT_EQ(FieldText(log[0].filePath), u"/elsewhere/x.wav");
    EXPECT_EQ(FieldText(log[1].number), u"123");
}

// Each card name that could place a copy outside its day folder is refused before anything is
// written. That covers ".." or "/" after the start time, a name too short for a start time, and a
// note number that would become part of the generated name. A path climbing above the card is
// kCardPathUnreachable. Even in move mode the sandbox's file list must be unchanged and the card
// log kept.
TEST(BackupRunTest, CardNamesNeverPlaceACopyOutsideTheStore) {
    const struct {
        const char* relativePath;
        std::u16string number;
        BackupOutcome outcome;
    } cases[] = {
        {"201108\\20110810093015-I-..\\..\\..\\..\\x.wav", u"1", BackupOutcome::kUnsafeName},
        {"201108\\20110810093015-I-a/../../b.wav", u"1", BackupOutcome::kUnsafeName},
        {"..\\..\\..\\20110810093015-I-1.wav", u"1", BackupOutcome::kCardPathUnreachable},
        {"short-I-1.wav", u"1", BackupOutcome::kUnsafeName},
        // A label of a note becomes part of the name it is given.
        {"", u"..\\..\\x", BackupOutcome::kUnsafeName},
        {"", u"../../x", BackupOutcome::kUnsafeName},
    };
    // A fresh sandbox per case, so one refusal cannot affect the next; callType 5 is set even for
    // cases that carry a path.
    for (const auto& c : cases) {
        BackupSandbox box;
        CardRecordEntry entry;
        entry.relativePath = c.relativePath;
        entry.callType = 5;
        entry.number = c.number;
        box.AddCardRecord(entry);
        auto before = box.AllFiles();
        auto run = RunOverCard(box, true);
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_EQ(run.results[0].outcome, c.outcome) << c.relativePath;
        EXPECT_FALSE(run.summary.callLogDeleted);
        EXPECT_EQ(box.AllFiles(), before) << c.relativePath;
    }
}

// With recording reset the sandbox writes no file at that path, so a symlink to a file outside the
// card takes its place. The run reports kCardPathUnreachable and, though it is a move, leaves the
// link, its target and every other file as they were.
TEST(BackupRunTest, ACardFileLinkingOffTheCardIsNeitherCopiedNorMoved) {
    BackupSandbox box;
    CardRecordEntry entry = Entry(kFirst, 10, 9);
    entry.recording.reset();
    box.AddCardRecord(entry);
    const auto outside = box.Sandbox().Root() / "outside.wav";
    std::ofstream(outside, std::ios::binary) << RecordingBytes(5000, 'o');
    fs::create_directories(box.Card() / "201108");
    fs::create_symlink(outside, box.Card() / "201108/20110810093015-I-123.wav");
    auto before = box.AllFiles();
    auto run = RunOverCard(box, true);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].outcome, BackupOutcome::kCardPathUnreachable);
    EXPECT_EQ(box.AllFiles(), before);
}

// 220 extra characters in the backup path make the copy's path too long for a record, so the run
// reports kPathTooLong and stores no backup record.
TEST(BackupRunTest, APathTooLongForARecordIsNotCopied) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    BackupRunSettings settings = box.Settings(false);
    settings.backupPath = box.Sandbox().BackupPath() + std::string(220, 'b') + "/";
    fs::create_directories(settings.backupPath);
    CardRecordsSource source(box.Store().cardRecords);
    Collect collect;
    RunBackup(settings, source, nullptr, &collect);
    ASSERT_EQ(collect.results.size(), 1u);
    EXPECT_EQ(collect.results[0].outcome, BackupOutcome::kPathTooLong);
    EXPECT_TRUE(box.Store().backupRecords.Empty());
}

// An empty backup path ends the run before any record is read: kNoBackupPath, zero records, and
// the card log stays.
TEST(BackupRunTest, NoBackupPathEndsAtOnce) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    BackupRunSettings settings = box.Settings(true);
    settings.backupPath.clear();
    CardRecordsSource source(box.Store().cardRecords);
    auto summary = RunBackup(settings, source);
    EXPECT_EQ(summary.end, BackupRunEnd::kNoBackupPath);
    EXPECT_EQ(summary.records, 0u);
    EXPECT_TRUE(fs::exists(box.Card() / "CallLog.dat"));
}

// The backup path's parents do not exist. The run ends with kStoreUnavailable before any record
// and creates none of those folders, so "missing" never appears and the card recording stays.
TEST(BackupRunTest, AStoreThatCannotBeCreatedLosesNothing) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    BackupRunSettings settings = box.Settings(true);
    settings.backupPath = (box.Sandbox().Root() / "missing/deeper/").string();
    CardRecordsSource source(box.Store().cardRecords);
    Collect collect;
    auto summary = RunBackup(settings, source, nullptr, &collect);
    EXPECT_EQ(summary.end, BackupRunEnd::kStoreUnavailable);
    EXPECT_TRUE(collect.results.empty());
    EXPECT_FALSE(summary.callLogDeleted);
    EXPECT_FALSE(fs::exists(box.Sandbox().Root() / "missing"));
    EXPECT_TRUE(fs::exists(box.Card() / "201108/20110810093015-I-123.wav"));
}

// Reports no main window; handed to the loader as its event sink.
class NoEvents : public LoaderEvents {
public:
    bool HasMainWindow() const override { return false; }
};

// LoadBackups reads back the month file the run wrote, giving the same records in the same order
// with the same indexes and file paths. Marking the second appended record sets marked = 1 at
// index 1 in the month file and leaves index 0 alone, so the index leads to the right slot.
TEST(BackupRunTest, TheBackupLoaderReadsWhatARunWroteAndMarksReachTheirRecord) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    box.AddCardRecord(Entry(kSecond, 11, 10));
    RunOverCard(box, false);

    RecordStore loaded;
    loaded.SetBackupPath(box.Sandbox().BackupPath());
    NoEvents events;
    RecordLoader::Options options;
    options.inlineLoader = true;
    RecordLoader loader(loaded, &events, box.Sandbox().Volumes(), options);
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_EQ(loaded.backupRecords.Count(), 2u);
    auto mine = box.Store().backupRecords.begin();
    for (const auto& r : loaded.backupRecords) {
        EXPECT_EQ(r->index, (*mine)->index);
        EXPECT_EQ(FieldText(r->filePath), FieldText((*mine)->filePath));
        ++mine;
    }
    // A mark through the record the run appended reaches its place in the month's file.
    const CallRecord& second = **std::next(box.Store().backupRecords.begin());
    EXPECT_EQ(MarkBackupRecord(second, 1, box.Sandbox().BackupPath(), 0), 1);
    auto log = box.LogRecords(201108);
    EXPECT_EQ(log[0].marked, 0);
    EXPECT_EQ(log[1].marked, 1);
}

}  // namespace
}  // namespace orvix

namespace orvix {
namespace {

// Appends a record's worth of bytes to the card's call log while the run is under way, as a
// recorder (or anything else) writing to the card would.
class CardLogGrows : public BackupRunListener {
public:
    explicit CardLogGrows(fs::path log) : log_(std::move(log)) {}
    void RecordFinished(const BackupRecordResult&) override {
        // Each finished record appends 128 bytes. With one record, the card log that started at
        // 128 bytes ends at 256.
        std::ofstream(log_, std::ios::binary | std::ios::app) << std::string(128, '\x01');
    }

private:
    fs::path log_;
};

// Every record reached the store, yet the card log changed during the run. The move keeps it and
// reports callLogChanged, since the added bytes were never read by the run.
TEST(BackupRunTest, AMoveKeepsACallLogThatChangedWhileItRan) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    CardLogGrows grows(box.Card() / "CallLog.dat");
    auto run = RunOverCard(box, true, nullptr, &grows);
    EXPECT_TRUE(run.summary.AllDone());
    EXPECT_FALSE(run.summary.callLogDeleted);
    EXPECT_TRUE(run.summary.callLogChanged);
    EXPECT_EQ(fs::file_size(box.Card() / "CallLog.dat"), 256u);
}

// Another FolderLock holds the store folder. The run reports WaitingForLock and writes nothing
// until that lock is released, then appends its record.
TEST(BackupRunTest, ARunWaitsForTheStoreWhileAnotherHoldsIt) {
    BackupSandbox box;
    box.AddCardRecord(Entry(kFirst, 10, 9));
    fs::create_directories(box.StoreRoot());
    FolderLock other;
    ASSERT_EQ(other.TryLock(box.StoreRoot()), FolderLock::Status::kLocked);

    class Waits : public BackupRunListener {
    public:
        void WaitingForLock(const std::string&) override { waited = true; }
        std::atomic<bool> waited{false};
    } waits;
    BackupRunSummary summary;
    // RunBackup waits for the lock, so it runs on its own thread while this one watches for the
    // listener's flag.
    std::thread run([&] {
        CardRecordsSource source(box.Store().cardRecords);
        summary = RunBackup(box.Settings(false), source, nullptr, &waits);
    });
    // Polls the flag every 10 ms for at most 20 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!waits.waited && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waits.waited);
    // Checked while the other lock is still held, so any write here would mean the run ignored it.
    EXPECT_TRUE(box.LogRecords(201108).empty());  // nothing written while the other holds it
    other.Unlock();
    run.join();
    EXPECT_EQ(summary.appended, 1u);
}

}  // namespace
}  // namespace orvix
