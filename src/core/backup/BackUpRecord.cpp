/*
 * Backs up one call record into the store. It copies the card's recording to its place in the
 * store layout, or makes an empty placeholder when the card file is missing, then appends the
 * record to the store's log and, for a move, deletes the card's file. Folders are created only
 * after a copy or create reports them missing, and each failing step returns with its outcome in
 * the result. A copy is kept only when its log entry was written, and the card file is unlinked
 * only after the log folder is synced.
 */
#include "core/backup/BackUpRecord.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "core/backup/BackupLogWriter.h"
#include "core/backup/BackupRunListener.h"
#include "core/backup/MakeRecordingName.h"
#include "core/backup/SafeFileCopy.h"
#include "core/platform/File.h"
#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

bool FitsFilePath(const fs::path& path) {
    // The limit is counted in UTF-16 code units of the path, not in UTF-8 bytes.
    return Utf8ToUtf16(path.string()).size() <= kBackupFilePathLimit;
}

// The copy is already in the store. With move the card's file goes only when it is the same.
BackupOutcome ExistingCopy(const std::string& source, const fs::path& copy, bool move,
                           BackupRecordResult& result) {
    if (!move) {
        return BackupOutcome::kAlreadyInStore;
    }
    // With move, a copy that differs is left alone and the card file is kept.
    if (!FilesHaveSameContent(source, copy)) {
        return BackupOutcome::kDifferentCopyExists;
    }
    // cardFileRemoved records whether the unlink succeeded; the outcome is the same either way.
    result.cardFileRemoved = ::unlink(source.c_str()) == 0;
    return BackupOutcome::kAlreadyInStore;
}

// The empty stand-in for a recording that is not on the card; false with the outcome set when
// none was made.
template <typename MakeFolders>
bool MakePlaceholder(const fs::path& placeholder, MakeFolders makeFolders,
                     BackupRecordResult& result) {
    result.destination = placeholder.string();
    if (!FitsFilePath(placeholder)) {
        result.outcome = BackupOutcome::kPathTooLong;
        return false;
    }
    // An existing placeholder is reported as already in the store and is not created again.
    if (PathExists(placeholder)) {
        result.outcome = BackupOutcome::kAlreadyInStore;
        return false;
    }
    File file = File::CreateExclusive(placeholder);
    // An exclusive create also fails on an existing file, so only ENOENT, a missing folder, leads
    // to making the folders and one retry.
    if (!file.IsOpen() && errno == ENOENT) {
        makeFolders();
        file = File::CreateExclusive(placeholder);
    }
    if (!file.IsOpen()) {
        // A file found after the failed create is treated as already stored.
        result.outcome =
            PathExists(placeholder) ? BackupOutcome::kAlreadyInStore : BackupOutcome::kCopyFailed;
        return false;
    }
    return true;
}

}  // namespace

BackupRecordResult BackUpRecord(CallRecord& record, const BackupTarget& target) {
    BackupRecordResult result;
    BackupName name = BackupNameOf(record);
    // A name without a dash is made from the record once and checked again; a second failure ends
    // with kNoRecordingName.
    if (name.status == BackupNameStatus::kNoDash) {
        MakeRecordingName(record);
        name = BackupNameOf(record);
    }
    result.cardPath = FieldUtf8(record.cardPath);
    if (name.status == BackupNameStatus::kNoDash) {
        result.outcome = BackupOutcome::kNoRecordingName;
        return result;
    }
    if (name.status == BackupNameStatus::kUnsafe) {
        result.outcome = BackupOutcome::kUnsafeName;
        return result;
    }

    const BackupStoreLayout& layout = target.layout;
    // The day folder is made when a file does not find it: most records share theirs.
    auto makeFolders = [&] {
        // std::filesystem::create_directory makes no parents, so the month folder goes first;
        // errors are ignored because the retried copy or create reports any failure.
        std::error_code ignored;
        fs::create_directory(layout.MonthFolder(name), ignored);
        fs::create_directory(layout.DayFolder(name), ignored);
    };
    const fs::path copy = layout.CopyPath(name);
    if (target.listener != nullptr) {
        target.listener->DestinationChosen(copy.string());
    }

    // No value from cardFiles ends the run, with the copy path as its destination.
    auto source = target.cardFiles(result.cardPath);
    if (!source) {
        result.destination = copy.string();
        result.outcome = BackupOutcome::kCardPathUnreachable;
        return result;
    }
    fs::path destination = copy;
    result.destination = destination.string();
    if (!FitsFilePath(destination)) {
        result.outcome = BackupOutcome::kPathTooLong;
        return result;
    }

    // replace = false makes an existing copy come back as kDestinationExists instead of being
    // overwritten; data is synced only when moving, the case where the card file is later removed.
    const CopyOptions options{.replace = false, .syncData = target.move};
    CopyStatus status = CopyFileSafely(*source, copy, options);
    if (status == CopyStatus::kFolderMissing) {
        makeFolders();
        status = CopyFileSafely(*source, copy, options);
    }
    // A missing card file still produces a record, but with hasRecording false the card unlink at
    // the end is skipped.
    const bool hasRecording = status != CopyStatus::kSourceMissing;
    switch (status) {
        case CopyStatus::kCopied:
            break;
        case CopyStatus::kSourceMissing:
            if (!MakePlaceholder(layout.PlaceholderPath(name), makeFolders, result)) {
                return result;
            }
            // The placeholder path replaces the copy path, so the log entry and the cleanup after
            // a failed log write use it.
            destination = result.destination;
            break;
        case CopyStatus::kDestinationExists:
            result.outcome = ExistingCopy(*source, copy, target.move, result);
            return result;
        case CopyStatus::kSourceUnreadable:
            result.outcome = BackupOutcome::kSourceUnreadable;
            return result;
        case CopyStatus::kFolderMissing:
        case CopyStatus::kWriteFailed:
            result.outcome = BackupOutcome::kCopyFailed;
            return result;
    }

    // The stored record points to the file in the store, while the caller's record is left
    // unchanged.
    CallRecord stored = record;
    SetFieldText(stored.filePath, Utf8ToUtf16(result.destination));
    BackupLogWriter oneShot;
    // Without a shared writer, a local one serves this single append.
    BackupLogWriter& logs = target.logs != nullptr ? *target.logs : oneShot;
    auto index = logs.Append(layout.LogPath(name), stored, target.move);
    if (!index) {
        // Without its record the copy would only block a later run from trying again.
        ::unlink(destination.c_str());
        result.outcome = BackupOutcome::kLogNotWritable;
        return result;
    }
    // The log's index goes to both the stored record and the result.
    stored.index = *index;
    result.index = *index;
    result.outcome = BackupOutcome::kAppended;
    if (target.backupRecords != nullptr) {
        target.backupRecords->Append(std::make_unique<CallRecord>(stored));
    }
    if (target.move && hasRecording) {
        // The log folder is synced before the card file is unlinked, so the entry is written out
        // first.
        SyncFolder(layout.LogFolder());
        result.cardFileRemoved = ::unlink(source->c_str()) == 0;
    }
    return result;
}

}  // namespace orvix
