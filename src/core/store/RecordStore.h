#pragma once
// The record store the application object holds: the card, backup and imported record lists, the
// contacts for name matching, the backup months, and the flags the loader, the card watch and the
// record commands share between threads.
//
// Threads: the loader fills `cardRecords` or `backupRecords` while LoaderBusy(); while it is set
// nobody else touches the lists (commands refuse, the card watch waits). Everything else runs on
// the UI thread. Flags are atomics and may be read anywhere. What is shown (the list, the device
// type, the card's drive) and the busy mark change only through the store's named operations.
//
// Lists own their records. Before a record is freed the store tells its observers, on the thread
// that frees (the UI thread in the program), so list views can drop their pointers first; a record
// deleted by a command is reported the same way (RecordCommands.h).
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/FileFingerprint.h"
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
    // Synchronous, once `record` has been deleted in its file. It is no longer valid
    // (`valid` and `rawRecord[0]` are 0) and is never shown again; a card record stays in memory
    // until the card is read again, a backup record is freed right after.
    virtual void RecordDeleted(RecordListId list, const CallRecord* record) = 0;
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

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> readingCard{false};
    std::atomic<bool> rebuildRunning{false};
    // Native path of the detected card's CallLog.dat; written before the loader starts.
    std::string cardLogPath;

    // Whether the panes show the backups (else the card's records); the backups at start-up.
    bool ShowingBackup() const { return showingBackup_; }
    // The device type (0 or 1) of the records shown or being read.
    int DevType() const { return devType_; }
    // The drive letter of the card last found; 0 while there is none.
    char CardDrive() const { return cardDrive_; }
    // A load or a distribution runs: it owns the record lists.
    bool LoaderBusy() const { return loaderBusy_; }

    // The panes show the card's records, read as device type `devType`. UI thread (or the
    // loader while it runs).
    void ShowCard(int devType);
    // The panes show the backups of device type `devType`; false, changing nothing, when they
    // show those already. UI thread (or the loader while it runs).
    bool ShowBackups(int devType);
    // The card in `drive`, of device type `devType`, is the one read and shown from now on.
    // Before its load starts.
    void UseCard(char drive, int devType);
    // The card is forgotten: the card watch looks for one again and loads it anew.
    void ForgetCard();
    // A load or a distribution starts; false, changing nothing, when one runs already.
    bool MarkLoaderBusy();
    // The load or the distribution has ended.
    void MarkLoaderIdle();

    // What the card's call log held when `cardRecords` were read from it (nothing when it could
    // not be read): a move deletes the call log only while it still holds exactly that.
    std::optional<FileFingerprint> CardLogAsRead() const;
    void SetCardLogAsRead(std::optional<FileFingerprint> fingerprint);

    // `backupRecords` while the backups are shown, else `cardRecords`.
    RecordList& CurrentRecordList();

    // Only once the record at `position` of the current list has been deleted in its file
    // (DeleteRecords): flags it deleted, tells the observers and, for a backup record, frees it.
    void ForgetDeleted(RecordList::iterator position);

    // Frees every imported record.
    void ClearImportedRecords();

    // The backup store's root, ending in a separator; empty (no backup store) until set. The
    // program sets it from its `BackupPath` setting, the command-line tool from its argument.
    // Any thread; change it only while no worker reads the backups.
    std::string BackupPath() const;
    void SetBackupPath(std::string path);

    // Card records name their files with the card's drive letter. The letter resolves through the
    // volume table, unless a folder was bound to it here (command-line tool). Set it before any
    // worker starts.
    void BindCardFolder(char drive, std::filesystem::path root);
    // The root folder of the card in `drive`: the bound folder, else a removable volume.
    std::optional<std::filesystem::path> CardRoot(char drive) const;
    // A stored path (drive letter or native) as a native path, never above its drive's root.
    std::optional<std::string> NativePathOf(std::string_view stored) const;
    // The recording a record of the current list names, where its row finds it: a card record's
    // through its drive, a backup record's inside the backup store (LocateBackupRecording()).
    std::optional<std::string> RecordingPathOf(std::string_view stored) const;

    void AddObserver(RecordStoreObserver* observer);
    void RemoveObserver(RecordStoreObserver* observer);

private:
    void RecordAboutToBeFreed(const RecordList& list, const CallRecord* record) override;
    void ListAboutToBeCleared(const RecordList& list) override;
    std::vector<RecordStoreObserver*> Observers() const;

    const VolumeTable& volumes_;
    mutable std::mutex observersMutex_;
    std::vector<RecordStoreObserver*> observers_;
    mutable std::mutex pathsMutex_;  // guards backupPath_ and cardLogAsRead_
    std::string backupPath_;
    std::optional<FileFingerprint> cardLogAsRead_;
    char boundDrive_ = 0;
    std::filesystem::path boundCardRoot_;
    std::atomic<bool> showingBackup_{true};
    std::atomic<int> devType_{0};
    std::atomic<char> cardDrive_{0};
    std::atomic<bool> loaderBusy_{false};
};

}  // namespace orvix
