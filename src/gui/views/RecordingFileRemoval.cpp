/*
 * Deletes the recording file that a record's stored path names, but only when that path, turned
 * into a native path, is a regular file under an allowed root directory. A path that is empty,
 * unconvertible, absent or a folder counts as missing; any other refusal or failed delete counts
 * as failed.
 */
#include "gui/views/RecordingFileRemoval.h"

#include <system_error>

#include "core/platform/VolumeTable.h"

namespace orvix::gui {

// Both paths are made canonical, then compared element by element. True only when path has at
// least one more element than root, so the root itself is not inside. For example, root "/rec/"
// and path "/rec/a.wav" give true.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        return false;
    }
    const auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec || r.empty()) {
        return false;
    }
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty() && std::next(ri) == r.end()) {
            break;  // a trailing separator of the root
        }
        if (pi == p.end() || *pi != *ri) {
            return false;
        }
    }
    return pi != p.end();
}

RemoveResult RemoveRecordingFile(const std::string& storedPath,
                                 const std::optional<std::filesystem::path>& allowedRoot) {
    if (storedPath.empty()) {
        return RemoveResult::kMissing;
    }
    const auto native = NativePath(storedPath);
    if (!native) {
        return RemoveResult::kMissing;
    }
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(*native, ec);
    // symlink_status does not follow links, so a symbolic link is neither missing nor regular and
    // is refused below.
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return RemoveResult::kMissing;  // a record without a recording names a folder
    }
    if (!std::filesystem::is_regular_file(status) || !allowedRoot ||
        !LiesInside(*native, *allowedRoot)) {
        return RemoveResult::kFailed;
    }
    return std::filesystem::remove(*native, ec) && !ec ? RemoveResult::kRemoved
                                                       : RemoveResult::kFailed;
}

}  // namespace orvix::gui
