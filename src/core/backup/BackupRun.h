#pragma once
// A backup run: every record of a source into the backup store of one device type (BackUpRecord),
// reporting through a listener, until the source ends or `stop` is set (tested before each
// record, so the record under way is always finished). After a move over all card records that
// went through every record, the card's call log is deleted, but only when every record reached
// the store: a recording that could not be moved keeps its entry on the card.
//
// A plain function: the backup dialog calls it on its worker thread, the command-line tool on its
// main thread. Nobody else may change the source's records or `backupRecords` meanwhile.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

#include "core/backup/BackupRunListener.h"
#include "core/backup/BackupSource.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordList.h"

namespace orvix {

struct BackupRunSettings {
    std::string backupPath;  // the `BackupPath` setting's value, ending in a separator
    int devType = 0;
    bool move = false;
    std::filesystem::path cardLogPath;              // native path of the card's CallLog.dat
    PathResolver cardFiles = SystemPathResolver();  // how card paths reach the card
    RecordList* backupRecords = nullptr;
};

enum class BackupRunEnd { kCompleted, kStopped, kNoBackupPath };

struct BackupRunSummary {
    BackupRunEnd end = BackupRunEnd::kNoBackupPath;
    size_t records = 0;  // records the run went through
    size_t appended = 0;
    size_t alreadyInStore = 0;
    size_t failed = 0;  // neither appended nor in the store before
    bool callLogDeleted = false;
};

BackupRunSummary RunBackup(const BackupRunSettings& settings, BackupSource& source,
                           const std::atomic<bool>* stop = nullptr,
                           BackupRunListener* listener = nullptr);

}  // namespace orvix
