#include "core/backup/BackupRun.h"

#include <unistd.h>

#include <system_error>
#include <thread>

#include "core/backup/BackUpRecord.h"
#include "core/backup/BackupStoreLayout.h"

namespace orvix {

BackupRunSummary RunBackup(const BackupRunSettings& settings, BackupSource& source,
                           const std::atomic<bool>* stop, BackupRunListener* listener) {
    BackupRunSummary summary;
    auto layout = BackupStoreLayout::For(settings.backupPath, settings.devType);
    if (!layout) {
        return summary;
    }
    // One level at a time: a store on a disk that is not mounted must not appear on the system
    // disk instead.
    std::error_code ignored;
    std::filesystem::create_directory(layout->BackupFolder(), ignored);
    std::filesystem::create_directory(layout->Root(), ignored);
    std::filesystem::create_directory(layout->LogFolder(), ignored);

    BackupLogWriter logs;
    BackupTarget target{
        *layout, settings.cardFiles, settings.move, settings.backupRecords, listener, &logs};
    if (listener != nullptr) {
        listener->RunStarted(source.Count());
    }
    summary.end = BackupRunEnd::kCompleted;
    CallRecord* record = nullptr;
    size_t position = 0;
    while (true) {
        if (stop != nullptr && stop->load()) {
            summary.end = BackupRunEnd::kStopped;
            break;
        }
        if (!source.Next(record)) {
            break;
        }
        std::this_thread::yield();
        ++position;
        if (listener != nullptr) {
            listener->RecordStarting(position);
        }
        if (record == nullptr) {
            continue;
        }
        BackupRecordResult result = BackUpRecord(*record, target);
        ++summary.records;
        if (result.Appended()) {
            ++summary.appended;
        } else if (result.ReachedStore()) {
            ++summary.alreadyInStore;
        } else {
            ++summary.failed;
        }
        if (listener != nullptr) {
            listener->RecordFinished(result);
        }
    }

    if (summary.end == BackupRunEnd::kCompleted && settings.move && source.CoversAllCardRecords() &&
        summary.failed == 0 && !settings.cardLogPath.empty()) {
        summary.callLogDeleted = ::unlink(settings.cardLogPath.c_str()) == 0;
    }
    return summary;
}

}  // namespace orvix
