#pragma once
// Where a record's recording is on this machine. A backup record keeps the path its copy had
// when it was made; when the store has since moved (another disk, or written on Windows), the
// copy is looked up by its device folder, month, day and name below the current backup folder.
// Pure file-system look-ups; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace orvix {

// The native path of `storedFilePath`: NativePath() when that names an existing file, else the
// same device folder / YYYYMM / YYYYMMDD / name below `backupPath` when that exists, else
// NativePath()'s answer (which may name a missing file, or be nothing).
std::optional<std::string> LocateRecording(std::string_view storedFilePath,
                                           std::string_view backupPath);
// The same with the `BackupPath` setting.
std::optional<std::string> LocateRecording(std::string_view storedFilePath);

}  // namespace orvix
