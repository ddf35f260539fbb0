/*
 * Checks which record list a RecordStore treats as current, and the commands that change its
 * lists. Card records are deleted and marked by writing the card's CallLog.dat. Backup records are
 * deleted through their month log, and imported records move between stores. RecordingObserver
 * keeps every freed, deleted and cleared notice as a labelled string. In each callback it asserts
 * that the record or list is still present, so notices must come before removal. CardStore writes
 * a three-record type 0 log in which records 1 and 2 share a path, so the tests can tell whether
 * the exact record was written rather than the first one with its path.
 */
#include "core/store/RecordStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/File.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordCommands.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

class RecordingObserver : public RecordStoreObserver {
public:
    explicit RecordingObserver(RecordStore& store) : store_(store) {}
    // Runs before the record is destroyed: it looks the pointer up in its list and expects to find
    // it, so fields such as filePath can still be read here.
    void RecordAboutToBeFreed(RecordListId list, const CallRecord* record) override {
        // The record is still whole and still in its list.
        freed.push_back(Label(list) + FieldUtf8(record->filePath));
        bool listed = false;
        for (const auto& r : ListOf(list)) {
            listed = listed || r.get() == record;
        }
        EXPECT_TRUE(listed);
    }
    // Labels the notice with the record's index instead of its path; card deletes leave the record
    // in its list.
    void RecordDeleted(RecordListId list, const CallRecord* record) override {
        deleted.push_back(Label(list) + std::to_string(record->index));
    }
    // Expects the list to be non-empty, so a store must not report clearing an empty list.
    void ListAboutToBeCleared(RecordListId list) override {
        cleared.push_back(list);
        EXPECT_FALSE(ListOf(list).Empty());
    }
    std::vector<std::string> freed;
    std::vector<std::string> deleted;
    std::vector<RecordListId> cleared;

private:
    // Any list that is neither backup nor imported is labelled "card:".
    static std::string Label(RecordListId list) {
        return list == RecordListId::kBackup     ? "backup:"
               : list == RecordListId::kImported ? "imported:"
                                                 : "card:";
    }
    const RecordList& ListOf(RecordListId list) const {
        return list == RecordListId::kBackup     ? store_.backupRecords
               : list == RecordListId::kImported ? store_.importedRecords
                                                 : store_.cardRecords;
    }
    RecordStore& store_;
};

// Card records parsed from a type 0 log whose records 1 and 2 share a path.
struct CardStore {
    // The same raw bytes are written to CallLog.dat and parsed into cardRecords with indices 0, 1,
    // 2. ShowCard(0) then makes the card list current.
    explicit CardStore(test::StoreSandbox& sandbox) : store(sandbox.Volumes()) {
        card = sandbox.AddCard("card");
        drive = sandbox.LetterOf(card);
        std::vector<std::vector<uint8_t>> raws;
        for (const char* path : {"201108\\a.wav", "201108\\b.wav", "201108\\b.wav"}) {
            test::CardEntry e;
            e.path = path;
            raws.push_back(test::Type0Record(e));
        }
        log = test::Concat(raws);
        test::WriteFileBytes(card / "CallLog.dat", log);
        for (size_t i = 0; i < raws.size(); ++i) {
            auto r = NewCallRecord();
            r->index = static_cast<int32_t>(i);
            ParseType0Record(raws[i], r.get(), drive);
            store.cardRecords.Append(std::move(r));
        }
        store.ShowCard(0);
    }
    // For drive 'G' and "a.wav" this gives "G:\201108\a.wav".
    std::string PathOf(const char* name) const { return std::string{drive} + ":\\201108\\" + name; }
    CallRecord* At(size_t position) {
        // Walks from the start of the list; the position is not checked against Count().
        return std::next(store.cardRecords.begin(), static_cast<long>(position))->get();
    }
    // Reads the file again on every call, so checks see what is on disk, not the copy kept in log.
    std::string Log() const {
        std::string bytes;
        ReadWholeFile(card / "CallLog.dat", bytes);
        return bytes;
    }
    RecordStore store;
    std::filesystem::path card;
    char drive = 0;
    std::string log;
};

TEST(RecordStoreTest, CurrentListFollowsShowingBackup) {
    RecordStore store;
    EXPECT_TRUE(store.ShowingBackup());  // as after start-up
    EXPECT_EQ(&store.CurrentRecordList(), &store.backupRecords);
    store.ShowCard(0);
    EXPECT_EQ(&store.CurrentRecordList(), &store.cardRecords);
}

TEST(RecordStoreTest, DeleteOnTheCardTakesTheRecordItself) {
    test::StoreSandbox sandbox;
    CardStore s(sandbox);
    RecordingObserver observer(s.store);
    s.store.AddObserver(&observer);

    // Records 1 and 2 share a path; the second is the one deleted.
    CallRecord* second = s.At(2);
    // Only byte 256 changes, the first byte of the third 128-byte record. Record 1, which has the
    // same path, stays intact.
    EXPECT_EQ(DeleteRecords(s.store, std::vector<CallRecord*>{second}).deleted, 1);
    std::string expected = s.log;
    expected[256] = 0;
    EXPECT_EQ(s.Log(), expected);
    ASSERT_EQ(s.store.cardRecords.Count(), 3u);  // until the card is read again
    EXPECT_EQ(second->valid, 0);
    EXPECT_EQ(observer.deleted, std::vector<std::string>{"card:2"});
    // Card records are flagged invalid in place, not freed, so no free notice is sent.
    EXPECT_TRUE(observer.freed.empty());

    // A record deleted already, or marked deleted on the card, is passed.
    s.At(0)->rawRecord[0] = 0;
    // second already has valid 0, and record 0 now has raw byte 0, so both are passed over.
    const DeleteResult again = DeleteRecords(s.store, std::vector<CallRecord*>{s.At(0), second});
    // Neither record is counted as deleted or as failed, and the file stays as it was.
    EXPECT_EQ(again.deleted + again.failed, 0);
    EXPECT_EQ(s.Log(), expected);
    s.store.RemoveObserver(&observer);
}

TEST(RecordStoreTest, MarkWritesTheFileOfTheRecordItself) {
    test::StoreSandbox sandbox;
    CardStore s(sandbox);
    // Writes byte 3 of the third record (offset 2*128+3 = 259) and leaves record 1 unmarked,
    // though it shares the path.
    EXPECT_TRUE(SetMark(s.store, *s.At(2), true).written);
    std::string expected = s.log;
    expected[2 * 128 + 3] = 1;
    EXPECT_EQ(s.Log(), expected);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.At(i)->marked, i == 2 ? 1 : 0);
        EXPECT_EQ(s.At(i)->rawRecord[3], i == 2 ? 1 : 0);
    }
    CallRecord stranger{};
    // A record that belongs to no list is not found, and nothing is written.
    EXPECT_FALSE(SetMark(s.store, stranger, true).found);
    EXPECT_EQ(s.Log(), expected);
}

TEST(RecordStoreTest, BackupDeleteUsesTheMonthFile) {
    test::StoreSandbox sandbox;
    RecordStore store(sandbox.Volumes());
    store.SetBackupPath(sandbox.BackupPath());
    // Two records with the same path, indices 0 and 1, and call types 2 and 3.
    std::vector<CallRecord> records = {test::MakeBackupRecord(0, 2, u"/b/x.wav"),
                                       test::MakeBackupRecord(1, 3, u"/b/x.wav")};
    // Written as backup log 0 for month 201108, which the delete must locate by itself.
    sandbox.WriteBackupLog(0, 201108, records);
    for (const auto& r : records) {
        store.backupRecords.Append(std::make_unique<CallRecord>(r));
    }
    RecordingObserver observer(store);
    store.AddObserver(&observer);

    EXPECT_EQ(
        DeleteRecords(store, std::vector<CallRecord*>{store.backupRecords.begin()->get()}).deleted,
        1);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(sandbox.BackupLogFile(0, 201108), bytes));
    // After the first record is deleted, offsets 4 and 132 of the month file are 0 and offset 1080
    // (1076 + 4) is still 1.
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(bytes[1076 + 4], 1);
    // Unlike card records, a deleted backup record leaves the list and is freed, so the one with
    // call type 3 remains.
    ASSERT_EQ(store.backupRecords.Count(), 1u);
    EXPECT_EQ((*store.backupRecords.begin())->callType, 3);
    EXPECT_EQ(observer.deleted, std::vector<std::string>{"backup:0"});
    EXPECT_EQ(observer.freed, std::vector<std::string>{"backup:/b/x.wav"});

    // Clear sends one notice with the list id before it empties the list.
    store.backupRecords.Clear();
    EXPECT_EQ(observer.cleared, std::vector<RecordListId>{RecordListId::kBackup});
    store.RemoveObserver(&observer);
}

// The program imports into a store of its own on a worker thread and then moves the records into
// the shown store: they must arrive whole, in order, at the same addresses the rows will point
// at, and from then on be freed through the shown store's observers only.
TEST(RecordStoreTest, ImportedRecordsMovedToAnotherStoreKeepTheirAddressesAndItsObservers) {
    // Makes a fresh record whose only field set is the file path.
    auto imported = [](const char16_t* path) {
        auto record = NewCallRecord();
        SetFieldText(record->filePath, path);
        return record;
    };
    RecordStore shown;
    RecordStore worker;
    shown.importedRecords.Append(imported(u"/in/a.wav"));
    const CallRecord* b = &worker.importedRecords.Append(imported(u"/in/b.wav"));
    const CallRecord* c = &worker.importedRecords.Append(imported(u"/in/c.wav"));
    RecordingObserver shownObserver(shown);
    RecordingObserver workerObserver(worker);
    shown.AddObserver(&shownObserver);
    worker.AddObserver(&workerObserver);

    // Moves ownership instead of copying: b and c keep their addresses in shown, worker ends up
    // empty, and no free notice goes out.
    shown.importedRecords.AppendAllFrom(worker.importedRecords);
    shown.importedRecords.AppendAllFrom(shown.importedRecords);  // to itself: no change
    EXPECT_TRUE(worker.importedRecords.Empty());
    std::vector<const CallRecord*> order;
    for (const auto& r : shown.importedRecords) {
        order.push_back(r.get());
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(FieldUtf8(order[0]->filePath), "/in/a.wav");
    EXPECT_EQ(order[1], b);
    EXPECT_EQ(order[2], c);
    EXPECT_TRUE(shownObserver.freed.empty());

    // Erasing the second entry frees b, and the shown store's observer hears of it even though b
    // was made in worker.
    shown.importedRecords.Erase(std::next(shown.importedRecords.begin()));
    EXPECT_EQ(shownObserver.freed, std::vector<std::string>{"imported:/in/b.wav"});
    shown.ClearImportedRecords();
    EXPECT_EQ(shownObserver.cleared, std::vector<RecordListId>{RecordListId::kImported});
    worker.ClearImportedRecords();  // empty: nobody hears of it
    EXPECT_TRUE(workerObserver.freed.empty());
    EXPECT_TRUE(workerObserver.cleared.empty());
    shown.RemoveObserver(&shownObserver);
    worker.RemoveObserver(&workerObserver);
}

}  // namespace
}  // namespace orvix
