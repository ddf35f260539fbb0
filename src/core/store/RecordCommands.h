#pragma once
// The commands a user gives on records of the store's current list, for the record view and for
// `orvix-cli`: delete and mark. Each acts on the record itself and writes at the record's own
// position (`index`) in the file it was read from: the card's CallLog.dat for card records, the
// month's CallLogBK.dat in the backup store for backup records. A record is never looked up by its
// path: many records share one (every missed call names the card's root).
//
// One writer at a time: a command takes the lock of the folder it writes in, without waiting (the
// card root for CallLog.dat, the device type's store root for the month logs; FolderLock.h). While
// another run (a backup, a repair) holds it, the command changes nothing, on disk or in memory, and
// says so (kBusy, `busy`). A log that is a symbolic link is never written through.
//
// Results are values; nothing is shown. Records that are not valid records of the current list
// are left alone. Thread: the one that owns the record lists (the UI thread in the program), never
// while the loader runs (the store's LoaderBusy()).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordStore.h"
#include "core/store/RecordingFileRemoval.h"

namespace orvix {

enum class DeleteOutcome {
    kDeleted,        // the recording is gone (or was never there) and the record is deleted
    kSkippedMarked,  // a marked record is never deleted
    kRecordingKept,  // the recording could not be removed: it stays, and so does its record
    kLogNotWritten,  // the record could not be written in its call log: nothing was changed
    kNotFound,       // not a valid record of the current list
    kBusy,           // another run is writing the record's folder: nothing was changed
};

struct RecordDeletion {
    DeleteOutcome outcome = DeleteOutcome::kNotFound;
    int32_t index = -1;    // the record's position in its file
    std::string filePath;  // as stored, UTF-8
    RemoveResult recording = RemoveResult::kMissing;
    // The call log now holds the record as deleted: with kDeleted, and with kRecordingKept when
    // the record could not be written back as it was (the recording stays beside it).
    bool logWritten = false;
};

struct DeleteResult {
    int deleted = 0;
    int failed = 0;  // every record given that was found and is not kDeleted
    int skippedMarked = 0;
    std::vector<RecordDeletion> records;  // one for each record given, in that order
};

// Deletes `records` in the order given. A marked record is skipped. Otherwise the record is
// deleted in its call log, then its recording removed when it lies inside the record's own folder
// (the card's volume for card records, the backup store for backup records); a recording that
// stays gets its record back. Only a record whose log holds it as deleted leaves memory
// (RecordStore::ForgetDeleted: observers hear of it; a backup record is freed, a card record
// stays flagged until the card is read again).
DeleteResult DeleteRecords(RecordStore& store, std::span<CallRecord* const> records);

struct MarkResult {
    bool found = false;    // a valid record of the current list
    bool marked = false;   // its mark now
    bool written = false;  // the mark is in its file
    bool busy = false;     // another run is writing the record's folder: nothing was changed
};

// Sets `marked` and `rawRecord[3]` together in memory, then the mark byte of the record in its
// file. Memory follows the request even when the file cannot be written (`written` says so), but
// not while another run is writing the folder (`busy`).
MarkResult SetMark(RecordStore& store, CallRecord& record, bool marked);
// Toggles the mark of each record, in the order given.
std::vector<MarkResult> ToggleMarks(RecordStore& store, std::span<CallRecord* const> records);

}  // namespace orvix
