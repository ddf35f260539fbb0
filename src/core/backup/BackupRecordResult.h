#pragma once
// What became of one record in a backup run.
#include <cstdint>
#include <string>

namespace orvix {

enum class BackupOutcome {
    kAppended,             // copied, moved or given a placeholder, and appended to its month's log
    kAlreadyInStore,       // its copy was there from an earlier run (with move: the card's file
                           // was the same and has been deleted)
    kNoRecordingName,      // its card path holds no "-", even after naming
    kUnsafeName,           // its card path would file it outside its day folder
    kPathTooLong,          // the copy's path would not fit a record
    kCardPathUnreachable,  // its card path leaves the card or names an unknown drive
    kSourceUnreadable,     // the recording exists but cannot be read
    kCopyFailed,           // the store is not writable or the disk is full; nothing was left
    kDifferentCopyExists,  // move: another file of that name is in the store; the card keeps it
    kLogNotWritable,       // the month's log could not be written; the copy was taken back
};

struct BackupRecordResult {
    BackupOutcome outcome = BackupOutcome::kNoRecordingName;
    std::string cardPath;     // UTF-8, as stored (after naming)
    std::string destination;  // native path of the copy or placeholder; "" when none was chosen
    int32_t index = -1;       // position in the month's log when appended
    bool cardFileRemoved = false;

    bool Appended() const { return outcome == BackupOutcome::kAppended; }
    // Safe in the store, now or from an earlier run.
    bool ReachedStore() const {
        return outcome == BackupOutcome::kAppended || outcome == BackupOutcome::kAlreadyInStore;
    }
};

// A short English explanation for logs and the command-line tool.
const char* BackupOutcomeText(BackupOutcome outcome);

}  // namespace orvix
