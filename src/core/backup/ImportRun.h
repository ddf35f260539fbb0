#pragma once
// The import of loose recordings: every file below a folder whose path holds ".wav" or ".xtr"
// (case-sensitive), that is a regular file (links followed) and whose name passes the
// recording-name rules becomes a record appended to the store's `importedRecords`, in scan order
// (deepest folders first). Records accumulate over
// imports; ClearImportedRecords empties them. A plain function for the import thread and the
// command-line tool; nobody else may use `importedRecords` meanwhile.
#include <atomic>
#include <cstddef>
#include <string_view>

#include "core/store/RecordStore.h"

namespace orvix {

struct ImportSummary {
    size_t files = 0;          // files found below the folder
    size_t added = 0;          // records appended
    bool scanComplete = true;  // false when a folder could not be listed
};

// `stop` is tested before each file.
ImportSummary ImportRecordings(RecordStore& store, std::string_view folder,
                               const std::atomic<bool>* stop = nullptr);

}  // namespace orvix
