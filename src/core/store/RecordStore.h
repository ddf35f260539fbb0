#pragma once
// The record store the application object holds: the card, backup and imported record lists, the
// contacts for name matching, the backup months, and the flags the loader, the card watch and the
// record commands share between threads.
//
// Threads: the loader fills `cardRecords` or `backupRecords` while `loaderBusy` is set; while it
// is set nobody else touches the lists (commands refuse, the card watch waits). Everything else
// runs on the UI thread. Flags are atomics and may be read anywhere.
//
// Lists own their records. Before a record is freed the store tells its observers, on the thread
// that frees (the UI thread in the program), so list views can drop their pointers first.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/store/CallRecord.h"
#include "core/store/ContactNameMatch.h"
#include "core/store/RecordList.h"

namespace orvix {

class RecordStoreObserver {
public:
    virtual ~RecordStoreObserver() = default;
    // Synchronous, just before `record` is freed; the pointer is dangling afterwards. With Qt,
    // connect directly (not queued): the record must be dropped before the call returns.
    virtual void RecordAboutToBeFreed(RecordListId list, const CallRecord* record) = 0;
    // Synchronous, just before every record of `list` is freed.
    virtual void ListAboutToBeCleared(RecordListId list) = 0;
};

class RecordStore : private RecordFreeListener {
public:
    // `volumes` resolves the drive letters of card records for write-back.
    explicit RecordStore(const VolumeTable& volumes = SystemVolumes());
    ~RecordStore() override;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    RecordList cardRecords{RecordListId::kCard};
    RecordList backupRecords{RecordListId::kBackup};
    RecordList importedRecords{RecordListId::kImported};
    ContactList outlookContacts;
    std::vector<int32_t> backupMonths;  // YYYYMM, ascending once loading starts

    std::atomic<bool> loaderBusy{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> readingCard{false};
    std::atomic<bool> showingBackup{true};
    std::atomic<bool> rebuildRunning{false};
    std::atomic<char> cardDrive{0};
    std::atomic<int> devType{0};
    // Native path of the detected card's CallLog.dat; written before the loader starts.
    std::string cardLogPath;

    // `backupRecords` while the backups are shown, else `cardRecords`.
    RecordList& CurrentRecordList();

    // Deletes the first valid record of the current list whose `filePath` is `path` (exact): in
    // its file (backup call log or the card's CallLog.dat, write result ignored), then in memory.
    // 1 deleted, 0 not found.
    int DeleteRecordByPath(std::string_view path);
    // Writes `value` as the mark of the first record whose `filePath` is `path` into its file; the
    // record in memory is the caller's to change. 1 found, 0 not found.
    int MarkRecordByPath(std::string_view path, int value);

    // Frees every imported record.
    void ClearImportedRecords();

    // The backup store's root, ending in a separator; empty (no backup store) until set. The
    // program sets it from its `BackupPath` setting, the command-line tool from its argument.
    // Set it before any worker starts.
    std::string BackupPath() const;
    void SetBackupPath(std::string path);

    void AddObserver(RecordStoreObserver* observer);
    void RemoveObserver(RecordStoreObserver* observer);

private:
    void RecordAboutToBeFreed(const RecordList& list, const CallRecord* record) override;
    void ListAboutToBeCleared(const RecordList& list) override;
    std::vector<RecordStoreObserver*> Observers() const;

    const VolumeTable& volumes_;
    mutable std::mutex observersMutex_;
    std::vector<RecordStoreObserver*> observers_;
    std::string backupPath_;
};

}  // namespace orvix
