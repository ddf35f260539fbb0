/*
 * Turns stored recording paths into native files, returned only when they are regular files inside
 * the card or the backup folder. A backup record's path is first tried as stored: drive-letter
 * paths go through the volume table, others are taken below the backup folder. Failing that, its
 * last four components are rebuilt below the backup folder, in case the store has moved.
 * LocateRecording tries the card first, then imported folders, then that backup lookup.
 */
#include "core/store/RecordingLocation.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/SafePath.h"
#include "core/store/BackupLocation.h"
#include "core/store/ImportedFolders.h"

namespace orvix {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    // With <= and pos = end + 1 the last component is reached once. Empty pieces from doubled or
    // trailing separators are dropped, so "a//b/" gives "a" and "b".
    while (pos <= path.size()) {
        size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > pos) {
            parts.push_back(path.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return parts;
}

bool AllDigits(std::string_view s, size_t length) {
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

// "<device folder>\YYYYMM\YYYYMMDD\name" for a path that ends in those four parts.
std::optional<std::string> StoreRelativePart(std::string_view stored) {
    auto parts = Components(stored);
    if (parts.size() < 4) {
        return std::nullopt;
    }
    std::string_view folder = parts[parts.size() - 4];
    std::string_view month = parts[parts.size() - 3];
    std::string_view day = parts[parts.size() - 2];
    std::string_view name = parts.back();
    const bool knownFolder = folder == BackupFolderName(0) || folder == BackupFolderName(1);
    // The day folder must start with the month folder's six digits, and a name of "." or ".." is
    // refused, since it would climb out of the day folder.
    if (!knownFolder || !AllDigits(month, 6) || !AllDigits(day, 8) || day.substr(0, 6) != month ||
        name == "." || name == "..") {
        return std::nullopt;
    }
    std::string relative;
    // The parts are joined with backslashes whatever separators the stored path used, so both
    // forms give the same relative path.
    for (auto part : {folder, month, day, name}) {
        relative += part;
        relative += '\\';
    }
    // Drops the separator added after the name.
    relative.pop_back();
    return relative;
}

std::optional<std::string> RegularFileInside(const std::optional<std::string>& native,
                                             const std::string& folder) {
    if (native && IsRegularFile(*native) && LiesInside(*native, folder)) {
        return native;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LocateBackupRecording(std::string_view storedFilePath,
                                                 std::string_view backupPath,
                                                 const VolumeTable& volumes) {
    // An empty backup path means there is no store, so nothing is found.
    const auto folder = backupPath.empty() ? std::nullopt : NativePath(backupPath, volumes);
    if (!folder) {
        return std::nullopt;
    }
    // A stored path without a drive letter is taken relative to the backup folder.
    const auto stored = HasDriveLetter(storedFilePath) ? NativePath(storedFilePath, volumes)
                                                       : ResolveUnlettered(*folder, storedFilePath);
    if (auto found = RegularFileInside(stored, *folder)) {
        return found;
    }
    // Only reached when the stored path fails: the same device folder, month, day and name are
    // looked up below the current store.
    const auto moved = StoreRelativePart(storedFilePath);
    return moved ? RegularFileInside(ResolveBelow(*folder, *moved), *folder) : std::nullopt;
}

std::optional<std::string> LocateRecording(std::string_view storedFilePath,
                                           std::string_view backupPath,
                                           const VolumeTable& volumes) {
    auto onCard = NativeCardPath(storedFilePath, volumes);
    // A card path whose file is not there falls through to the imported and backup lookups.
    if (onCard && IsRegularFile(*onCard)) {
        return onCard;
    }
    // An imported path is returned unchanged once it lies in an imported folder and names a
    // regular file.
    if (LiesInImportedFolder(storedFilePath) && IsRegularFile(std::string(storedFilePath))) {
        return std::string(storedFilePath);
    }
    return LocateBackupRecording(storedFilePath, backupPath, volumes);
}

PathResolver BackupRecordResolver(std::string backupPath) {
    // The lambda owns its copy of backupPath, so the resolver stays usable after the caller's
    // string is gone. It uses the default system volume table.
    return [backupPath = std::move(backupPath)](std::string_view stored) {
        return LocateBackupRecording(stored, backupPath);
    };
}

}  // namespace orvix
