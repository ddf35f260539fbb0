#pragma once
// What became of one record in a backup run.
#include <cstdint>
#include <string>

namespace orvix {

enum class BackupOutcome {
    kAppended,             // copied, moved or given a placeholder, and appended to its month's log
    kAlreadyInStore,       // its record and copy were there from an earlier run (with move:
                           // the card's file was the same, see cardFileRemoved)
    kNoRecordingName,      // its card path holds no "-", even after naming
    kUnsafeName,           // its card path would file it outside its day folder
    kPathTooLong,          // the copy's path would not fit a record
    kCardPathUnreachable,  // its card path leaves the card or names an unknown drive
    kSourceUnreadable,     // the recording exists but cannot be read
    kCopyFailed,           // the store is not writable or the disk is full; nothing was left
    kDifferentCopyExists,  // its record names a file that differs from the card's; the card
                           // keeps it
    kLogNotWritable,       // the month's log could not be read or written; nothing was left
    kSameFile,             // the card file is the store's copy itself (reached through a link)
    kDeletedRecord,        // flagged deleted: never backed up
    kRecordingGone,        // the card logged a recording (or the card went away) but it is not
                           // there now: no placeholder stands for it
};

struct BackupRecordResult {
    BackupOutcome outcome = BackupOutcome::kNoRecordingName;
    std::string cardPath;     // UTF-8, as stored (after naming)
    std::string destination;  // native path of the copy or placeholder; "" when none was chosen
    int32_t index = -1;       // position in the month's log when appended
    bool cardFileRemoved = false;
    // A move whose recording reached the store but stayed on the card (a write-protected card,
    // a flush that failed, the file changed meanwhile): copied, not moved.
    bool cardFileKept = false;

    bool Appended() const { return outcome == BackupOutcome::kAppended; }
    bool Skipped() const { return outcome == BackupOutcome::kDeletedRecord; }
    // Safe in the store, now or from an earlier run.
    bool ReachedStore() const {
        return outcome == BackupOutcome::kAppended || outcome == BackupOutcome::kAlreadyInStore;
    }
    // Done as asked: in the store and, for a move, off the card.
    bool Done() const { return ReachedStore() && !cardFileKept; }
};

// A short English explanation for logs and the command-line tool.
const char* BackupOutcomeText(BackupOutcome outcome);

}  // namespace orvix
