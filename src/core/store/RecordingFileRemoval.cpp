/*
 * Removes a record's recording only after resolving its stored path. The file's own status, not a
 * link target's, is checked, and the file must lie inside the allowed root.
 */
#include "core/store/RecordingFileRemoval.h"

#include <system_error>

#include "core/platform/SafePath.h"

namespace orvix {

RemoveResult RemoveRecordingFile(const std::string& storedPath,
                                 const std::optional<std::filesystem::path>& allowedRoot,
                                 const PathResolver& resolve) {
    if (storedPath.empty()) {
        return RemoveResult::kMissing;
    }
    const auto native = resolve(storedPath);
    if (!native) {
        return RemoveResult::kMissing;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as not a regular file and gets
    // kFailed rather than being removed or followed.
    const auto status = std::filesystem::symlink_status(*native, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return RemoveResult::kMissing;  // a record without a recording names a folder
    }
    if (!std::filesystem::is_regular_file(status) || !allowedRoot ||
        !LiesInside(*native, *allowedRoot)) {
        return RemoveResult::kFailed;
    }
    // remove returning false (nothing was removed) also gives kFailed.
    return std::filesystem::remove(*native, ec) && !ec ? RemoveResult::kRemoved
                                                       : RemoveResult::kFailed;
}

}  // namespace orvix
