#pragma once
// The calls a backup store holds more than once (CallIdentity.h), as earlier versions left them
// after a mark, a repair or a duplicated card record, and their merge into one record and one copy
// per call.
//
// The merge keeps each call's first record that names a copy and flags the others deleted in the
// month's log, as a delete does; a duplicate whose copy holds other bytes than the kept copy is
// left as it is, record and copy. Only then, with the logs flushed, are the duplicates' files
// removed: copies holding the kept copy's bytes and empty placeholders that no valid record names
// any more. A merge ended at any point (kill -9) leaves every call with its kept record and copy;
// the next merge finishes the job, since it removes such leftover files wherever it finds them.
// Both take the store's lock (waiting while a backup or another merge holds it). Any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

struct StoredDuplicate {
    std::string month;                // YYYYMM of its log
    std::string key;                  // the recording (RecordingKeyOf)
    int32_t kept = -1;                // position of the record that stays
    std::string keptFile;             // its file, as the record names it
    std::vector<int32_t> duplicates;  // positions of the others, in log order
    std::vector<std::string> files;   // their files, as their records name them
};

struct DuplicateScan {
    bool storeFound = false;  // false: no store of that device type below the folder, or locked
                              // out (the folder cannot be opened)
    std::vector<StoredDuplicate> calls;
    std::vector<std::string> unreadableLogs;  // month logs that could not be read
};

// `backupPath` is the `BackupPath` setting's value; `waiting` is called once when another run holds
// the store.
DuplicateScan FindStoreDuplicates(std::string_view backupPath, int devType,
                                  const std::function<void()>& waiting = {});

struct MergeSummary {
    bool storeFound = false;
    size_t recordsFlagged = 0;
    size_t filesRemoved = 0;
    std::vector<std::string> differing;  // duplicates kept: their copies differ from the kept one
    std::vector<std::string> failures;   // what could not be read or written, and why
    // Every duplicate merged and nothing failed.
    bool Done() const { return storeFound && differing.empty() && failures.empty(); }
};

MergeSummary MergeStoreDuplicates(std::string_view backupPath, int devType,
                                  const std::function<void()>& waiting = {});

}  // namespace orvix
