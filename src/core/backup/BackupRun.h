#pragma once
// A backup run: every record of a source into the backup store of one device type
// (BackupRecordWriter), reporting through a listener, until the source ends or `stop` is set
// (tested before each record, so the record under way is always finished).
//
// One writer at a time: the run holds the store's lock for its whole length and, for a move, the
// card's (FolderLock); when another run holds one it waits, telling the listener. Before it
// reports the end, everything it wrote is flushed to the disk.
//
// After a move over all card records that went through every record, the card's call log is
// deleted, but only when every record reached the store and left the card, and only while the
// call log still holds exactly what the records were loaded from (`cardLogAsRead`): records the
// recorder or anything else added meanwhile keep it.
//
// A plain function: the backup dialog calls it on its worker thread, the command-line tool on its
// main thread. Nobody else may change the source's records or `backupRecords` meanwhile.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/backup/BackupRunListener.h"
#include "core/backup/BackupSource.h"
#include "core/platform/FileFingerprint.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordList.h"

namespace orvix {

struct BackupRunSettings {
    std::string backupPath;  // the `BackupPath` setting's value (BackupStoreFolder)
    int devType = 0;
    bool move = false;
    std::filesystem::path cardLogPath;  // native path of the card's CallLog.dat; its folder is
                                        // the card's root
    // What the card's call log held when its records were loaded; without it a move never
    // deletes the call log.
    std::optional<FileFingerprint> cardLogAsRead;
    PathResolver cardFiles = SystemPathResolver();  // how card paths reach the card
    RecordList* backupRecords = nullptr;
};

enum class BackupRunEnd {
    kCompleted,
    kStopped,
    kNoBackupPath,
    kStoreUnavailable,  // the store's (or, for a move, the card's) folder cannot be locked
};

struct BackupRunSummary {
    BackupRunEnd end = BackupRunEnd::kNoBackupPath;
    size_t records = 0;  // records the run went through
    size_t appended = 0;
    size_t alreadyInStore = 0;
    size_t deleted = 0;        // flagged deleted, so not backed up
    size_t failed = 0;         // neither appended nor in the store before, nor deleted
    size_t notMoved = 0;       // a move's records in the store whose recording stayed on the card
    bool flushFailed = false;  // the disk reported a failure when the store was flushed
    bool callLogDeleted = false;
    // Kept after a complete move: it no longer holds what the records were loaded from (or was
    // never read, or is no longer a regular file on the card).
    bool callLogChanged = false;

    // Everything asked was done and is on the disk.
    bool AllDone() const {
        return end == BackupRunEnd::kCompleted && failed == 0 && notMoved == 0 && !flushFailed;
    }
};

BackupRunSummary RunBackup(const BackupRunSettings& settings, BackupSource& source,
                           const std::atomic<bool>* stop = nullptr,
                           BackupRunListener* listener = nullptr);

}  // namespace orvix
