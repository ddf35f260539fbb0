/*
 * Maps each BackupOutcome to the fixed English sentence reported for it. Every result is a string
 * literal, so callers can keep the pointer without copying or freeing it.
 */
#include "core/backup/BackupRecordResult.h"

namespace orvix {

const char* BackupOutcomeText(BackupOutcome outcome) {
    // Each enumerator has its own case and there is no default, so a compiler's
    // unhandled-enumerator warning, when enabled, can flag a new outcome that has no text.
    switch (outcome) {
        case BackupOutcome::kAppended:
            return "appended";
        case BackupOutcome::kAlreadyInStore:
            return "already in the backup store";
        case BackupOutcome::kNoRecordingName:
            return "the record has no recording name";
        case BackupOutcome::kUnsafeName:
            return "the card path does not name a recording of its month";
        case BackupOutcome::kPathTooLong:
            return "the path of the copy is too long";
        case BackupOutcome::kCardPathUnreachable:
            return "the card path cannot be reached";
        case BackupOutcome::kSourceUnreadable:
            return "the recording cannot be read";
        case BackupOutcome::kCopyFailed:
            return "the copy could not be written (store not writable or disk full)";
        case BackupOutcome::kDifferentCopyExists:
            return "the backup store holds a different file for this record";
        case BackupOutcome::kLogNotWritable:
            return "the month's call log could not be read or written";
        case BackupOutcome::kSameFile:
            return "the card file is the backup store's copy itself";
        case BackupOutcome::kDeletedRecord:
            return "deleted; not backed up";
        // Unlike kSourceUnreadable, here the file is absent from the card, not present but
        // unreadable.
        case BackupOutcome::kRecordingGone:
            return "the recording the card logged is not on the card (was the card removed?)";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

}  // namespace orvix
