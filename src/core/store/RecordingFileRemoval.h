#pragma once
// Deleting a record's recording before the record itself: the stored path is resolved and the
// file removed only when it lies inside the folder the record belongs to (the card it came from,
// or the backup store). A path read from a card or backup file never removes anything elsewhere.
// Any thread.
#include <filesystem>
#include <optional>
#include <string>

#include "core/store/DrivePaths.h"

namespace orvix {

enum class RemoveResult {
    kRemoved,  // the file was there and is gone
    kMissing,  // no such file (or only a folder): nothing to remove
    kFailed,   // the file stays (removal failed, or it lies outside `allowedRoot`)
};

// `allowedRoot` empty: no folder is allowed, an existing file is never removed. `resolve` turns
// the stored path into a native one.
RemoveResult RemoveRecordingFile(const std::string& storedPath,
                                 const std::optional<std::filesystem::path>& allowedRoot,
                                 const PathResolver& resolve = SystemPathResolver());

}  // namespace orvix
