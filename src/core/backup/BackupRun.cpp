/*
 * Runs one backup: builds the store layout from the settings and creates its folders. It then
 * takes the store lock and, for a move, the card lock, and feeds each record of `source` to a
 * BackupRecordWriter while tallying the outcomes in a BackupRunSummary. After the loop it flushes
 * the store. Only then, if the summary shows everything done over all card records, may it delete
 * the card's call log.
 */
#include "core/backup/BackupRun.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/backup/BackupRecordWriter.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/platform/CrashPoint.h"
#include "core/platform/FolderLock.h"
#include "core/platform/NoFollow.h"

namespace orvix {

namespace {

// A null `stop` means the run can only end when the source runs out.
bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load();
}

// The lock on `folder`, waiting while another run holds it; kBusy only when stopped meanwhile.
FolderLock::Status TakeLock(FolderLock& lock, const std::filesystem::path& folder,
                            const std::atomic<bool>* stop, BackupRunListener* listener) {
    // The listener hears of the wait once, on the first busy answer; after that the lock is polled
    // every 100 ms. If `stop` is set while waiting, the loop leaves with kBusy still in hand.
    FolderLock::Status status = lock.TryLock(folder);
    if (status == FolderLock::Status::kBusy && listener != nullptr) {
        listener->WaitingForLock(folder.string());
    }
    while (status == FolderLock::Status::kBusy && !Stopped(stop)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = lock.TryLock(folder);
    }
    return status;
}

// Deletes the card's call log if it still holds what the records were loaded from.
void DeleteCallLog(const BackupRunSettings& settings, BackupRunSummary& summary) {
    // The card log's folder is the card root, and the log is opened relative to it without
    // following a link.
    const std::filesystem::path root = settings.cardLogPath.parent_path();
    File log = OpenReadNoFollow(root, settings.cardLogPath);
    // A missing fingerprint counts as changed, so a move over a log that was never read keeps it.
    if (!settings.cardLogAsRead || FingerprintOf(log) != settings.cardLogAsRead) {
        summary.callLogChanged = true;
        return;
    }
    // The identity of the file whose fingerprint matched is handed to the removal; when none can
    // be had, the log is not deleted.
    auto identity = IdentityOf(log);
    summary.callLogDeleted = identity && RemoveNoFollow(root, settings.cardLogPath, *identity);
    if (summary.callLogDeleted) {
        CrashPoint("backup: call log deleted");
    }
}

}  // namespace

BackupRunSummary RunBackup(const BackupRunSettings& settings, BackupSource& source,
                           const std::atomic<bool>* stop, BackupRunListener* listener) {
    BackupRunSummary summary;
    auto layout = BackupStoreLayout::For(settings.backupPath, settings.devType);
    // A store that cannot be placed leaves `end` at its default, kNoBackupPath, with every count
    // at zero.
    if (!layout) {
        return summary;
    }
    // One level at a time: a store on a disk that is not mounted must not appear on the system
    // disk instead.
    std::error_code ignored;
    // Errors are ignored because the folders usually exist already. Since each call makes only one
    // level, a missing parent (an unmounted disk) leaves all three uncreated.
    std::filesystem::create_directory(layout->BackupFolder(), ignored);
    std::filesystem::create_directory(layout->Root(), ignored);
    std::filesystem::create_directory(layout->LogFolder(), ignored);

    summary.end = BackupRunEnd::kStoreUnavailable;
    // The store first, then the card: every run takes them in this order.
    FolderLock storeLock;
    FolderLock cardLock;
    // Taking the store first and the card second means two runs never each hold one lock while
    // waiting for the other.
    FolderLock::Status status = TakeLock(storeLock, layout->Root(), stop, listener);
    // Only a move touches the card, so a copy run never waits on the card lock.
    if (status == FolderLock::Status::kLocked && settings.move && !settings.cardLogPath.empty()) {
        status = TakeLock(cardLock, settings.cardLogPath.parent_path(), stop, listener);
    }
    if (status != FolderLock::Status::kLocked) {
        // TakeLock returns kBusy only after `stop` was set while waiting, so that case ends as
        // stopped; any other failure means the folder cannot be locked.
        summary.end = status == FolderLock::Status::kBusy ? BackupRunEnd::kStopped
                                                          : BackupRunEnd::kStoreUnavailable;
        return summary;
    }

    BackupTarget target{*layout, settings.cardFiles, settings.move, settings.backupRecords,
                        listener};
    BackupRecordWriter writer(target);
    if (listener != nullptr) {
        listener->RunStarted(source.Count());
    }
    // Set only once both locks are held; the loop downgrades it to kStopped if `stop` is seen.
    summary.end = BackupRunEnd::kCompleted;
    CallRecord* record = nullptr;
    size_t position = 0;
    while (true) {
        // `stop` is tested before the next record is fetched, so a record already fetched is
        // always written and counted.
        if (Stopped(stop)) {
            summary.end = BackupRunEnd::kStopped;
            break;
        }
        if (!source.Next(record)) {
            break;
        }
        std::this_thread::yield();
        // Rows without a record still advance `position`, so progress keeps pace with the source's
        // Count().
        ++position;
        if (listener != nullptr) {
            listener->RecordStarting(position);
        }
        // A row without a record counts in no summary total.
        if (record == nullptr) {
            continue;
        }
        BackupRecordResult result = writer.BackUp(*record);
        ++summary.records;
        // The checks run in this order, so each record lands in exactly one of appended, already
        // in store, deleted or failed; `cardFileKept` is counted on top of that.
        if (result.Appended()) {
            ++summary.appended;
        } else if (result.ReachedStore()) {
            ++summary.alreadyInStore;
        } else if (result.Skipped()) {
            ++summary.deleted;
        } else {
            ++summary.failed;
        }
        if (result.cardFileKept) {
            ++summary.notMoved;
        }
        if (listener != nullptr) {
            listener->RecordFinished(result);
        }
    }
    // The flush comes before any deletion, so the call log is removed only after the store's
    // writes were reported on disk.
    summary.flushFailed = !writer.FlushStore();

    // Selected-row sources never qualify, because CoversAllCardRecords is true only for the whole
    // card list.
    if (summary.AllDone() && settings.move && source.CoversAllCardRecords() &&
        !settings.cardLogPath.empty()) {
        DeleteCallLog(settings, summary);
    }
    return summary;
}

}  // namespace orvix
