/*
 * Drives RecordLoader and CallLogRebuilder against a sandbox of card volumes and a backup folder,
 * with EventLog standing in for the front end. EventLog records each callback under its mutex from
 * whichever thread sends it, and can park a worker at the first report of a chosen kind until a
 * stop is raised or the test releases it. Tests start a load, then call WaitFinished and then
 * WaitForWorkers before they read the store or the log, so no worker is still writing. They cover
 * choosing and reading the card, rebuilding short call logs, loading backups month by month, the
 * distribution thread, stop and cancel, and the choice of the shown list.
 */
#include "core/store/RecordLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/FileFingerprint.h"
#include "core/platform/FolderLock.h"
#include "core/store/CardCallLog.h"
#include "core/store/ShownList.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

using namespace std::chrono_literals;

// Collects every loader callback so the tests can compare sequences afterwards; the public vectors
// and counters are read without the lock, which is only sound once the workers have been waited
// for.
class EventLog : public LoaderEvents {
public:
    // Where a worker is held until a stop has been requested: the first report of that kind.
    enum class Hold { kNone, kProgress, kDiskStatus, kRows };

    // Keeps the store so it can sample LoaderBusy when the device type arrives and watch
    // stopRequested while a worker is parked.
    explicit EventLog(const RecordStore& store) : store_(store) {}

    bool HasMainWindow() const override { return mainWindow; }
    void CardDetected(char drive, int devType) override {
        std::lock_guard lock(mutex_);
        detected.push_back({drive, devType});
    }
    void DeviceTypeDecided(int devType) override {
        std::lock_guard lock(mutex_);
        // Pairs the type with LoaderBusy at that moment; the tests expect false, so the type
        // arrives before the load is marked busy.
        deviceTypes.push_back({devType, store_.LoaderBusy()});
    }
    void ProgressShown(LoadSource source, int total) override {
        std::lock_guard lock(mutex_);
        shown.push_back({source, total});
    }
    void ProgressChanged(int position, const std::string& text) override {
        {
            std::lock_guard lock(mutex_);
            positions.push_back(position);
            texts.push_back(text);
        }
        // HoldAt is called after the lock is released because it takes the same non-recursive
        // mutex itself; calling it inside the block would deadlock.
        HoldAt(Hold::kProgress);
    }
    // A setting of 1 makes a load of a non-empty card ask RunAutomaticBackup, as the ShownList
    // test shows; 2 does not.
    int AutoBackupSetting() override { return autoBackup; }
    bool RunAutomaticBackup() override {
        std::lock_guard lock(mutex_);
        ++backupAsked;
        return backupResult;
    }
    void DiskStatusChanged() override { HoldAt(Hold::kDiskStatus); }
    void PanesCleared() override {
        std::lock_guard lock(mutex_);
        ++panesCleared;
    }
    void RowsAdded(std::vector<PaneRow> batch) override {
        {
            std::lock_guard lock(mutex_);
            rowThreads.push_back(std::this_thread::get_id());
            rows.insert(rows.end(), batch.begin(), batch.end());
        }
        HoldAt(Hold::kRows);
    }
    void ShowPane(int paneId) override {
        std::lock_guard lock(mutex_);
        panes.push_back(paneId);
    }
    void LoadFinished() override {
        std::lock_guard lock(mutex_);
        ++finished;
        // Wakes WaitFinished, which checks the count against its target.
        changed_.notify_all();
    }
    void RebuildStatusChanged(char drive, bool running) override {
        std::unique_lock lock(mutex_);
        rebuildStatus.push_back({drive, running});
        // While holdRebuild is set, the rebuild thread stays inside this callback with the lock
        // released, so the test can queue more drives while the first rebuild is running.
        changed_.wait(lock, [&] { return !holdRebuild; });
    }
    void ReleaseRebuild() {
        std::lock_guard lock(mutex_);
        holdRebuild = false;
        changed_.notify_all();
    }
    bool WaitFinished(int count = 1) {
        std::unique_lock lock(mutex_);
        // Returns false after ten seconds, so a load that never finishes fails its ASSERT instead
        // of hanging the run.
        return changed_.wait_for(lock, 10s, [&] { return finished >= count; });
    }
    bool WaitHeld() {
        std::unique_lock lock(mutex_);
        // Becomes true once a worker is parked in HoldAt; it has the same ten-second limit.
        return changed_.wait_for(lock, 10s, [&] { return held; });
    }

    bool mainWindow = true;
    int autoBackup = 0;
    bool backupResult = false;
    bool holdRebuild = false;
    // The kind of report at which a worker is parked; kNone parks nothing.
    Hold hold = Hold::kNone;
    // Set at the first matching report only, so every later report of that kind passes straight
    // through.
    bool held = false;
    // Atomic because the test thread sets it while a worker polls it without the mutex.
    std::atomic<bool> release{false};
    std::vector<std::pair<char, int>> detected;
    // Each device type handed over, and whether the load had started by then.
    std::vector<std::pair<int, bool>> deviceTypes;
    std::vector<std::pair<LoadSource, int>> shown;
    std::vector<int> positions;
    std::vector<std::string> texts;
    int backupAsked = 0;
    int panesCleared = 0;
    std::vector<std::thread::id> rowThreads;
    std::vector<PaneRow> rows;
    std::vector<int> panes;
    int finished = 0;
    std::vector<std::pair<char, bool>> rebuildStatus;

private:
    // Parks the reporting thread so a test can stop or cancel a load at a known point in its run.
    void HoldAt(Hold at) {
        {
            std::lock_guard lock(mutex_);
            // Any other kind of report, or any report after the first hold, returns at once.
            if (hold != at || held) {
                return;
            }
            held = true;
            changed_.notify_all();
        }
        // Stop() raises the flag before it waits for this thread; a test may let it go on.
        while (!store_.stopRequested && !release) {
            std::this_thread::yield();
        }
    }

    const RecordStore& store_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// With afterBackupWait at zero, no test waits on it.
RecordLoader::Options FastOptions() {
    RecordLoader::Options options;
    options.afterBackupWait = 0ms;
    return options;
}

class RecordLoaderTest : public ::testing::Test {
protected:
    // Members are built in declaration order: sandbox first, since the store is built over its
    // volumes, then events, which binds to that store.
    RecordLoaderTest() : store(sandbox.Volumes()), events(store) {
        store.SetBackupPath(sandbox.BackupPath());
    }

    // A card "card" whose call log holds `records` copies of one call.
    void WriteCardOfOneCall(int records) {
        // The card folder is added once, so later calls only rewrite CallLog.dat on the same drive
        // for the next case.
        if (card_.empty()) {
            card_ = sandbox.AddCard("card");
        }
        test::CardEntry e;
        e.path = test::RecorderPath(0, e, 15);
        test::WriteFileBytes(card_ / "CallLog.dat",
                             test::Concat(std::vector<std::vector<uint8_t>>(
                                 static_cast<size_t>(records), test::Type0Record(e))));
    }

    // A card load of its own, held by its events at `hold`.
    struct HeldCardLoad {
        // Each case gets its own store, log and loader, built in that order since each binds to
        // the ones before it; the hold is set before DetectCard starts the load, so the first
        // matching report is always caught.
        HeldCardLoad(test::StoreSandbox& sandbox, EventLog::Hold hold)
            : store(sandbox.Volumes()),
              log(store),
              loader(store, &log, sandbox.Volumes(), FastOptions()) {
            log.hold = hold;
            loader.DetectCard();
        }
        RecordStore store;
        EventLog log;
        RecordLoader loader;
    };

    test::StoreSandbox sandbox;
    RecordStore store;
    EventLog events;

private:
    std::filesystem::path card_;
};

TEST_F(RecordLoaderTest, LoadsTheCardAndDistributesIt) {
    auto card = sandbox.AddCard("card");
    test::CardEntry e;
    e.path = test::RecorderPath(0, e, 15);
    test::CardEntry deleted = e;
    // The record marked invalid is dropped, yet the kept records keep their places in the file:
    // indexes 0 and 2.
    deleted.valid = 0;
    test::CardEntry marked = e;
    marked.callType = 3;
    marked.mark = 1;
    // A path that climbs out of the card is kept as text behind the drive prefix.
    marked.path = "..\\..\\..\\outside.wav";
    test::WriteFileBytes(card / "CallLog.dat",
                         test::Concat({test::Type0Record(e), test::Type0Record(deleted),
                                       test::Type0Record(marked)}) +
                             "torn");
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    loader.DetectCard();
    ASSERT_TRUE(events.WaitFinished());
    // LoadFinished can arrive before the worker returns, so its thread is joined before the store
    // is read.
    loader.WaitForWorkers();

    const char drive = sandbox.LetterOf(card);
    EXPECT_EQ(store.CardDrive(), drive);
    EXPECT_EQ(store.DevType(), 0);
    // One type, handed over before the load was busy.
    EXPECT_EQ(events.deviceTypes, (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_TRUE(store.readingCard);
    EXPECT_FALSE(store.ShowingBackup());
    EXPECT_FALSE(store.LoaderBusy());
    EXPECT_EQ(events.detected, (std::vector<std::pair<char, int>>{{drive, 0}}));

    ASSERT_EQ(store.cardRecords.Count(), 2u);
    const CallRecord& first = **store.cardRecords.begin();
    const CallRecord& last = **std::next(store.cardRecords.begin());
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(last.index, 2);
    EXPECT_EQ(FieldUtf8(first.cardPath), std::string{drive} + ":\\" + e.path);
    EXPECT_EQ(FieldUtf8(last.filePath), std::string{drive} + ":\\..\\..\\..\\outside.wav");
    // Taken in the pass that read the records, the torn tail included: the same as the file's.
    EXPECT_EQ(store.CardLogAsRead(), FingerprintOf(card / "CallLog.dat"));

    // The card's progress, then the distribution's; one row per record for its categories.
    ASSERT_GE(events.shown.size(), 2u);
    // The first total counts all three records in the file, the invalid one included; the second
    // counts only the two kept for distribution.
    EXPECT_EQ(events.shown[0], std::make_pair(LoadSource::kCard, 3));
    EXPECT_EQ(events.shown[1], std::make_pair(LoadSource::kCard, 2));
    // Progress text is the record's card path, then its position over the total: "1/3".
    EXPECT_EQ(events.texts.front(), std::string{drive} + ":\\" + e.path + " 1/3");
    ASSERT_EQ(events.rows.size(), 2u);
    EXPECT_EQ(events.rows[0].record, &first);
    EXPECT_EQ(std::vector<int>(events.rows[1].categories.begin(), events.rows[1].categories.end()),
              (std::vector<int>{7, 1, 3, 8}));
    EXPECT_EQ(events.panesCleared, 1);
    EXPECT_EQ(events.panes, (std::vector<int>{1, 1}));
    EXPECT_EQ(events.backupAsked, 0);
}

TEST_F(RecordLoaderTest, ChoosesTheFirstQualifyingDrive) {
    auto d = sandbox.AddCard("d");
    auto e = sandbox.AddCard("e");
    auto f = sandbox.AddCard("f");
    // Drive d has recordings but no CallLog.dat, so e, with a call log, is the first drive taken.
    test::WriteFileBytes(d / "RECORD/201108/x.wav", "no call log");
    test::WriteFileBytes(e / "CallLog.dat", "");
    // A PhoneBook.dat beside the call log gives device type 1.
    test::WriteFileBytes(e / "PhoneBook.dat", "");
    auto found = FindCard(sandbox.Volumes());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->drive, sandbox.LetterOf(e));
    EXPECT_EQ(DeviceTypeOfCard(found->root), 1);

    // Once d holds a call log it is taken ahead of e and f.
    test::WriteFileBytes(d / "CallLog.dat", "");
    test::WriteFileBytes(f / "CallLog.dat", "");
    EXPECT_EQ(FindCard(sandbox.Volumes())->drive, sandbox.LetterOf(d));

    // A drive smaller than 1024 bytes is never taken.
    const std::string small = d.string();
    // The queried size for d is 1023 and 1024 for every other drive, so 1024 is the smallest size
    // a card may have.
    SpaceQuery space = [&](const std::filesystem::path& p) -> std::optional<DiskSpace> {
        return DiskSpace{p.string() == small ? 1023u : 1024u, 0};
    };
    EXPECT_EQ(FindCard(sandbox.Volumes(), space)->drive, sandbox.LetterOf(e));
    EXPECT_FALSE(CardStillPresent(sandbox.LetterOf(d), sandbox.Volumes(), space));
    EXPECT_TRUE(CardStillPresent(sandbox.LetterOf(e), sandbox.Volumes(), space));
    // Neither a letter with no volume nor letter 0 counts as a present card.
    EXPECT_FALSE(CardStillPresent('Y', sandbox.Volumes(), space));
    EXPECT_FALSE(CardStillPresent(0, sandbox.Volumes(), space));
}

TEST_F(RecordLoaderTest, ShortCallLogIsRebuiltFromTheRecordings) {
    auto card = sandbox.AddCard("card");
    // 100 bytes is shorter than one 128-byte record of the rebuilt log.
    test::WriteFileBytes(card / "CallLog.dat", std::string(100, '\x01'));
    test::WriteFileBytes(card / "201108/20110810093015-I-0123456789.wav",
                         test::WavStubBytes(60 + 4096 * 2));
    test::WriteFileBytes(card / "201108/20110811093015-O-555.xtr", test::XtrStubBytes(4000));
    // Of these entries only the .wav and the .xtr in 201108 end up in the log: the text file, the
    // 201113 recording and the folder named like a .wav are passed over.
    test::WriteFileBytes(card / "201108/notes.txt", "not a recording");
    test::WriteFileBytes(card / "201113/20111310093015-I-1.wav", test::WavStubBytes(5000));
    test::WriteFileBytes(card / "201108/20110812093015-I-7.wav/x", "a folder");
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    loader.DetectCard();
    loader.DetectCard();  // while the rebuild runs or after: never a second rebuild
    loader.WaitForWorkers();

    std::string log;
    ASSERT_TRUE(ReadWholeFile(card / "CallLog.dat", log));
    ASSERT_EQ(log.size(), 2u * 128);  // the 100 torn bytes were written over
    const char drive = sandbox.LetterOf(card);
    // The drive's rebuild is reported as running, then as done.
    EXPECT_EQ(events.rebuildStatus.front(), std::make_pair(drive, true));
    EXPECT_EQ(events.rebuildStatus.back(), std::make_pair(drive, false));
    // The flag is cleared once the queue has no drive left.
    EXPECT_FALSE(store.rebuildRunning);

    // This detection finds the rebuilt log and loads it.
    loader.DetectCard();
    loader.WaitForWorkers();
    ASSERT_EQ(store.cardRecords.Count(), 2u);
    // The second record is the .xtr, whose name sorts after the .wav.
    const CallRecord& second = **std::next(store.cardRecords.begin());
    EXPECT_EQ(second.callType, 4);
    EXPECT_EQ(second.recordSeconds, 2);
    EXPECT_EQ(FieldUtf8(second.cardPath),
              std::string{drive} + ":\\201108\\20110811093015-O-555.xtr");
}

TEST_F(RecordLoaderTest, RebuildQueueHoldsEachDriveOnce) {
    auto e = sandbox.AddCard("e");
    auto f = sandbox.AddCard("f");
    test::WriteFileBytes(f / "201108/20110810093015-I-1.wav", test::WavStubBytes(5000));
    // The first rebuild waits in RebuildStatusChanged, so the two queue calls for f land while it
    // runs.
    events.holdRebuild = true;
    CallLogRebuilder rebuilder(store, events, sandbox.Volumes());
    rebuilder.QueueCallLogRebuild(sandbox.LetterOf(e));
    // The flag is set by the queue call itself, before the worker is released.
    EXPECT_TRUE(store.rebuildRunning);
    rebuilder.QueueCallLogRebuild(sandbox.LetterOf(f));
    // Queuing f twice gives one rebuild: its log is 128 bytes, one record for its one recording.
    rebuilder.QueueCallLogRebuild(sandbox.LetterOf(f));
    events.ReleaseRebuild();
    rebuilder.Wait();
    std::string log;
    ASSERT_TRUE(ReadWholeFile(f / "CallLog.dat", log));
    EXPECT_EQ(log.size(), 128u);
    EXPECT_FALSE(std::filesystem::exists(e / "CallLog.dat"));  // no recordings: nothing made
}

// The rebuild leaves a card another run is writing alone, and adds no recording twice.
TEST_F(RecordLoaderTest, RebuildWritesOnlyAFreeCardAndOnlyWhatItsLogLacks) {
    auto card = sandbox.AddCard("card");
    test::WriteFileBytes(card / "201108/20110810093015-I-1.wav", test::WavStubBytes(5000));
    test::WriteFileBytes(card / "201108/20110810093016-I-2.wav", test::WavStubBytes(5000));
    const std::atomic<bool> stop{false};
    // While another FolderLock holds the card, RebuildCard adds nothing and writes no log.
    FolderLock otherRun;
    ASSERT_EQ(otherRun.TryLock(card), FolderLock::Status::kLocked);
    EXPECT_EQ(CallLogRebuilder::RebuildCard(card, 0, stop), 0);
    EXPECT_FALSE(std::filesystem::exists(card / "CallLog.dat"));
    otherRun.Unlock();

    // The free card gets both recordings; a second run finds both already in the log and adds
    // none, so the file stays two records long.
    EXPECT_EQ(CallLogRebuilder::RebuildCard(card, 0, stop), 2);
    EXPECT_EQ(CallLogRebuilder::RebuildCard(card, 0, stop), 0);
    EXPECT_EQ(std::filesystem::file_size(card / "CallLog.dat"), 2u * 128);
}

TEST_F(RecordLoaderTest, CardWithoutValidRecordsFallsBackToTheBackups) {
    auto card = sandbox.AddCard("card");
    test::CardEntry e;
    // The only record is invalid, so the card yields no records.
    e.valid = 0;
    test::WriteFileBytes(card / "CallLog.dat", test::Concat({test::Type0Record(e)}));
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());

    store.ShowBackups(0);  // already on the backups: nothing is distributed
    loader.DetectCard();
    ASSERT_TRUE(events.WaitFinished(1));
    loader.WaitForWorkers();
    EXPECT_TRUE(store.cardRecords.Empty());
    EXPECT_TRUE(store.ShowingBackup());
    EXPECT_EQ(events.panesCleared, 0);
    EXPECT_TRUE(events.shown.empty());  // the file is skipped before any progress
    EXPECT_FALSE(std::filesystem::exists(card / "201108"));

    store.ShowCard(0);  // was on the card: the backups are distributed again
    // One backup record is added by hand, so the distribution has exactly one row to hand over.
    store.backupRecords.Append(std::make_unique<CallRecord>(test::MakeBackupRecord(0, 2, u"/b")));
    loader.DetectCard();
    ASSERT_TRUE(events.WaitFinished(2));
    loader.WaitForWorkers();
    EXPECT_TRUE(store.ShowingBackup());
    // Panes were cleared once, by the second load only.
    EXPECT_EQ(events.panesCleared, 1);
    ASSERT_EQ(events.rows.size(), 1u);
    EXPECT_EQ(events.rows[0].record, store.backupRecords.begin()->get());
}

TEST_F(RecordLoaderTest, BackupsLoadMonthByMonthInAscendingOrder) {
    CallRecord skipped = test::MakeBackupRecord(0, 2, u"/b/skipped.wav", 2011, 11);
    // A zero first byte makes the record skipped.
    skipped.rawRecord[0] = 0;
    CallRecord longName = test::MakeBackupRecord(1, 4, u"/b/nov.wav", 2011, 11);
    // Forty characters are written and 36 come back, so a loaded name keeps at most 36.
    std::fill(std::begin(longName.name), std::begin(longName.name) + 40, u'N');
    // Months are written out of order; device type 1's 201110 sits in its own store.
    sandbox.WriteBackupLog(0, 201203, {test::MakeBackupRecord(0, 2, u"/b/mar.wav", 2012, 3)});
    sandbox.WriteBackupLog(0, 201111, {skipped, longName});
    sandbox.WriteBackupLog(0, 201112, {test::MakeBackupRecord(0, 3, u"/b/dec.wav", 2011, 12)});
    sandbox.WriteBackupLog(1, 201110, {test::MakeBackupRecord(0, 3, u"/b/other.wav", 2011, 10)});
    // The text file in the month folder is no month file: three months are found, not four.
    test::WriteFileBytes(sandbox.BackupLogFile(0, 201101).parent_path() / "notes.txt", "x");

    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    store.ShowCard(0);
    // A started load returns 1; a backup path with no month files returns 0, as below.
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_TRUE(events.WaitFinished());
    loader.WaitForWorkers();

    // The months come back ascending, whatever order they were written in.
    EXPECT_EQ(store.backupMonths, (std::vector<int32_t>{201111, 201112, 201203}));
    std::vector<std::string> paths;
    for (const auto& r : store.backupRecords) {
        paths.push_back(FieldUtf8(r->filePath));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/b/nov.wav", "/b/dec.wav", "/b/mar.wav"}));
    const CallRecord& nov = **store.backupRecords.begin();
    // The record keeps the index it was stored with.
    EXPECT_EQ(nov.index, 1);
    EXPECT_EQ(FieldText(nov.name), std::u16string(36, u'N'));
    EXPECT_TRUE(store.ShowingBackup());
    EXPECT_FALSE(store.readingCard);
    // The skipped record still counts in the progress of its file.
    EXPECT_EQ(events.shown[0], std::make_pair(LoadSource::kBackups, 2));
    // The skipped record gives a bare count, "1/2"; the kept one gives its card path before "2/2".
    EXPECT_EQ(events.positions[0], 1);
    EXPECT_EQ(events.texts[0], "1/2");
    EXPECT_EQ(events.texts[1], "G:\\201108\\20110810093015-I-0123456789.wav 2/2");

    // Switching to device type 1 loads only its one month, replacing the four records loaded
    // before.
    store.ShowBackups(1);  // the other device type's store: one month
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_TRUE(events.WaitFinished(2));
    loader.WaitForWorkers();
    EXPECT_EQ(store.backupRecords.Count(), 1u);

    // With no month files the load returns 0 and the list is emptied.
    store.SetBackupPath(sandbox.BackupPath() + "nothing/");
    EXPECT_EQ(loader.LoadBackups(), 0);
    EXPECT_TRUE(store.backupRecords.Empty());
}

TEST_F(RecordLoaderTest, DistributionMovesToItsOwnThreadAbove1000Records) {
    // With 1000 records the rows are handed over on the calling thread; with 1001 they come from a
    // thread of its own.
    for (size_t count : {size_t{1000}, size_t{1001}}) {
        SCOPED_TRACE(count);
        EventLog log(store);
        RecordLoader loader(store, &log, sandbox.Volumes(), FastOptions());
        store.backupRecords.Clear();
        for (size_t i = 0; i < count; ++i) {
            store.backupRecords.Append(
                std::make_unique<CallRecord>(test::MakeBackupRecord(int(i), 2, u"/b")));
        }
        (*store.backupRecords.begin())->rawRecord[0] = 0;  // lowers the total shown
        store.ShowBackups(0);
        // Marks the store busy as a load would before distributing.
        store.MarkLoaderBusy();
        store.stopRequested = true;  // cleared when the thread starts
        loader.DistributeRecords();
        ASSERT_TRUE(log.WaitFinished());
        loader.WaitForWorkers();
        EXPECT_FALSE(store.LoaderBusy());
        ASSERT_FALSE(log.rowThreads.empty());
        bool here = log.rowThreads.front() == std::this_thread::get_id();
        EXPECT_EQ(here, count == 1000);
        // The skipped record yields no row, and the total shown leaves it out while the position
        // still counts it: 1001 records give "1001/1000".
        EXPECT_EQ(log.rows.size(), count - 1);
        EXPECT_EQ(log.positions.back(), int(count));
        EXPECT_EQ(log.texts.back(), std::to_string(count) + "/" + std::to_string(count - 1));
        EXPECT_EQ(log.panes.back(), 1);
        store.stopRequested = false;
    }
}

TEST_F(RecordLoaderTest, WithoutMainWindowNothingIsDistributed) {
    events.mainWindow = false;
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    store.MarkLoaderBusy();
    // No main window: nothing is cleared or handed over, yet the store goes idle and LoadFinished
    // is reported before the call returns, since finished is read without waiting.
    loader.DistributeRecords();
    EXPECT_FALSE(store.LoaderBusy());
    EXPECT_EQ(events.panesCleared, 0);
    EXPECT_EQ(events.finished, 1);
}

TEST_F(RecordLoaderTest, AutomaticBackupDecidesTheShownList) {
    auto card = sandbox.AddCard("card");
    test::CardEntry e;
    e.path = "201108\\x.wav";
    test::WriteFileBytes(card / "CallLog.dat", test::Concat({test::Type0Record(e)}));
    // Setting 1 makes the card load ask for the automatic backup.
    events.autoBackup = 1;
    int finished = 0;
    for (bool runStarted : {true, false}) {
        // A run that starts switches the shown list to the backups; one that does not leaves the
        // card shown.
        events.backupResult = runStarted;
        store.stopRequested = false;  // set when the previous loader closed
        RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
        loader.DetectCard();
        // Every loader reports to the same events, so the target grows by one each round.
        ASSERT_TRUE(events.WaitFinished(++finished));
        loader.WaitForWorkers();
        EXPECT_EQ(store.ShowingBackup(), runStarted);
    }
    // Asked once per load.
    EXPECT_EQ(events.backupAsked, 2);
}

TEST_F(RecordLoaderTest, StopLeavesTheLoadUnfinished) {
    auto card = sandbox.AddCard("card");
    test::CardEntry e;
    test::WriteFileBytes(card / "CallLog.dat", test::Concat({test::Type0Record(e)}));
    {
        RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
        // With stop raised before the load starts, it ends at its first check: the store stays
        // busy, no records are read and LoadFinished never comes.
        store.stopRequested = true;
        loader.DetectCard();
        loader.WaitForWorkers();
    }
    EXPECT_TRUE(store.LoaderBusy());
    EXPECT_TRUE(store.cardRecords.Empty());
    EXPECT_EQ(events.finished, 0);
}

TEST_F(RecordLoaderTest, DeviceTypeIsHandedOverBeforeTheLoadEvenWithoutMainWindow) {
    auto card = sandbox.AddCard("card");
    // The phone book makes the card device type 1.
    test::WriteFileBytes(card / "PhoneBook.dat", "");
    test::WriteFileBytes(card / "CallLog.dat", test::Concat({test::Type1Record({})}));
    events.mainWindow = false;
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    loader.DetectCard();
    loader.WaitForWorkers();
    // Without a main window no CardDetected is reported, yet the device type still arrives before
    // the load is busy, and the record is still read.
    EXPECT_TRUE(events.detected.empty());
    EXPECT_EQ(events.deviceTypes, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(store.cardRecords.Count(), 1u);
}

TEST_F(RecordLoaderTest, UnreadableMonthFilesAreReportedAndTheOthersLoaded) {
    sandbox.WriteBackupLog(0, 201101, {test::MakeBackupRecord(0, 2, u"/b/jan.wav", 2011, 1)});
    // Three month files are made unreadable: a folder, a link that points nowhere and a FIFO.
    const auto folder = sandbox.BackupLogFile(0, 201102);
    const auto danglingLink = sandbox.BackupLogFile(0, 201103);
    const auto fifo = sandbox.BackupLogFile(0, 201104);
    sandbox.WriteBackupLog(0, 201105, {test::MakeBackupRecord(0, 2, u"/b/may.wav", 2011, 5)});
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("nowhere", danglingLink);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // never waited on

    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_TRUE(events.WaitFinished());
    loader.WaitForWorkers();

    std::vector<std::string> paths;
    for (const auto& r : store.backupRecords) {
        paths.push_back(FieldUtf8(r->filePath));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/b/jan.wav", "/b/may.wav"}));
    const LoadReport report = loader.LastLoadReport();
    // They are reported as full paths in month order, while both readable months load.
    EXPECT_EQ(report.unreadableFiles,
              (std::vector<std::string>{folder.string(), danglingLink.string(), fifo.string()}));
    EXPECT_FALSE(report.stopped);

    // The next load's report replaces it.
    std::filesystem::remove(folder);
    std::filesystem::remove(danglingLink);
    std::filesystem::remove(fifo);
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_TRUE(events.WaitFinished(2));
    loader.WaitForWorkers();
    EXPECT_TRUE(loader.LastLoadReport().unreadableFiles.empty());
}

TEST_F(RecordLoaderTest, StopEndsALoadAtItsNextCheckAndWaitsForIt) {
    using Hold = EventLog::Hold;
    struct Case {
        const char* what;
        Hold hold;
        int records;
    };
    // 20000 records keep the load running long enough to be caught at each point; the last case
    // uses the threshold count itself, so distribution stays on the loader thread.
    const Case cases[] = {
        {"reading the card", Hold::kProgress, 20000},
        {"past the read's last check", Hold::kDiskStatus, 20000},
        {"distributing on a thread of its own", Hold::kRows, 20000},
        {"distributing on the loader thread", Hold::kRows, int(kDistributionThreadThreshold)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCardOfOneCall(c.records);
        HeldCardLoad load(sandbox, c.hold);
        RecordStore& cardStore = load.store;
        EventLog& log = load.log;
        RecordLoader& loader = load.loader;
        // The worker is parked; Stop raises stopRequested, which frees it, then waits for it to
        // end.
        ASSERT_TRUE(log.WaitHeld());
        loader.Stop();

        // Nothing runs any more, and the load was left unfinished.
        EXPECT_TRUE(loader.LastLoadReport().stopped);
        // A stopped load is left unfinished: LoadFinished never comes and the store stays busy.
        EXPECT_EQ(log.finished, 0);
        EXPECT_TRUE(cardStore.LoaderBusy());
        EXPECT_LT(log.rows.size(), size_t(c.records));
        // Only a load held while reading has fewer card records than were written.
        if (c.hold == Hold::kProgress) {
            EXPECT_LT(cardStore.cardRecords.Count(), size_t(c.records));
        }
        if (c.hold != Hold::kRows) {
            // Unless the hold came once rows were being handed over, the panes were never cleared.
            EXPECT_EQ(log.panesCleared, 0);
        }
        // After Stop, StartLoader returns 0 and leaves the store idle.
        cardStore.MarkLoaderIdle();
        EXPECT_EQ(loader.StartLoader(), 0);
        EXPECT_FALSE(cardStore.LoaderBusy());
    }
}

// The card is pulled while its records load: the load ends at its next check, ends as a load
// (the front end is no longer busy), and leaves no partial list in the panes; the next load runs
// whole.
TEST_F(RecordLoaderTest, CancelledCardLoadEndsWithoutItsPartialList) {
    using Hold = EventLog::Hold;
    struct Case {
        const char* what;
        Hold hold;
        int records;
        int panesClearedBefore;  // by the distribution's start, before the cancel
    };
    const Case cases[] = {
        {"reading the card", Hold::kProgress, 20000, 0},
        {"past the read's last check", Hold::kDiskStatus, 20000, 1},
        {"distributing on a thread of its own", Hold::kRows, 20000, 1},
        {"distributing on the loader thread", Hold::kRows, int(kDistributionThreadThreshold), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCardOfOneCall(c.records);
        HeldCardLoad load(sandbox, c.hold);
        RecordStore& cardStore = load.store;
        EventLog& log = load.log;
        RecordLoader& loader = load.loader;
        ASSERT_TRUE(log.WaitHeld());
        // Taken while the worker is parked, so no row is added meanwhile.
        const size_t rowsBeforeCancel = log.rows.size();
        loader.CancelCardLoad();
        // The release lets the parked worker go on to its next check, where the cancel ends the
        // load.
        log.release = true;
        ASSERT_TRUE(log.WaitFinished());
        loader.WaitForWorkers();

        EXPECT_TRUE(loader.LastLoadReport().stopped);
        // Unlike a stop, the cancelled load finishes: LoadFinished comes and the store is no
        // longer busy.
        EXPECT_FALSE(cardStore.LoaderBusy());
        EXPECT_EQ(log.rows.size(), rowsBeforeCancel);  // nothing handed over after the cancel
        EXPECT_LT(log.rows.size(), size_t(c.records));
        // The cancel clears the panes once more, so no partial list stays shown.
        EXPECT_EQ(log.panesCleared, c.panesClearedBefore + 1);

        // The card is back: its next load is whole.
        log.hold = Hold::kNone;
        loader.DetectCard();
        ASSERT_TRUE(log.WaitFinished(2));
        loader.WaitForWorkers();
        EXPECT_FALSE(loader.LastLoadReport().stopped);
        EXPECT_EQ(cardStore.cardRecords.Count(), size_t(c.records));
    }
}

// Loading the backups is not the card's load: a cancel for a pulled card leaves it alone.
TEST_F(RecordLoaderTest, CancellingACardLoadLeavesALoadOfTheBackupsAlone) {
    sandbox.WriteBackupLog(0, 201108,
                           {test::MakeBackupRecord(0, 2, u"/b/a.wav", 2011, 8),
                            test::MakeBackupRecord(0, 3, u"/b/b.wav", 2011, 8),
                            test::MakeBackupRecord(0, 4, u"/b/c.wav", 2011, 8)});
    // The backup load is parked at its disk status report.
    events.hold = EventLog::Hold::kDiskStatus;
    RecordLoader loader(store, &events, sandbox.Volumes(), FastOptions());
    ASSERT_EQ(loader.LoadBackups(), 1);
    ASSERT_TRUE(events.WaitHeld());
    // The cancel is for the card, so the backup load is not stopped and hands over all three rows.
    loader.CancelCardLoad();
    events.release = true;
    ASSERT_TRUE(events.WaitFinished());
    loader.WaitForWorkers();
    EXPECT_FALSE(loader.LastLoadReport().stopped);
    EXPECT_EQ(events.rows.size(), 3u);
}

TEST(ShownListTest, ChoiceAfterALoad) {
    struct Case {
        bool readCard, cardEmpty, wasShowingBackup, runStarted;
        bool showingBackup, distribute;
    };
    // Fields: card read, card empty, backups shown before, backup run started; then the expected
    // shown list and whether rows are handed over.
    const Case cases[] = {
        {false, false, false, false, true, true},  // backups read
        {false, true, true, false, true, true},
        {true, false, true, false, false, true},  // card records, no backup run
        {true, false, false, true, true, true},   // the automatic backup ran
        {true, true, true, false, true, false},   // empty card, backups already shown
        {true, true, false, false, true, true},   // empty card, panes switch to the backups
    };
    for (const auto& c : cases) {
        ShownList shown =
            ChooseShownList({c.readCard, c.cardEmpty, c.wasShowingBackup}, c.runStarted);
        EXPECT_EQ(shown.showingBackup, c.showingBackup);
        EXPECT_EQ(shown.distribute, c.distribute);
    }
    // The automatic backup is wanted only for a non-empty card that was read, with setting 1 and
    // the last flag true; changing any one of these turns it off.
    EXPECT_TRUE(WantsAutomaticBackup({true, false, false}, 1, true));
    EXPECT_FALSE(WantsAutomaticBackup({true, false, false}, 2, true));
    EXPECT_FALSE(WantsAutomaticBackup({true, false, false}, 1, false));
    EXPECT_FALSE(WantsAutomaticBackup({true, true, false}, 1, true));
    EXPECT_FALSE(WantsAutomaticBackup({false, false, false}, 1, true));
}

}  // namespace
}  // namespace orvix
