#pragma once
// Where a record's recording is on this machine, for reading it (play, length, note). A card
// record names its recording by drive letter on the card. A backup record keeps the path its copy
// had when it was made; the backup log may have been written on another machine or have been
// altered, so that path is taken only when it lies inside the current backup folder, and when the
// store has since moved (another disk, or written on Windows) the copy is looked up by its device
// folder, month, day and name below the current backup folder. Nothing outside the card or the
// backup folder is ever returned, neither by ".." nor through a symbolic link. Pure file-system
// look-ups; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/VolumeTable.h"
#include "core/store/DrivePaths.h"

namespace orvix {

// The recording of a backup record, `storedFilePath` (any form, see SafePath.h): the stored path
// when it names a regular file inside `backupPath` (the backup folder, as the `BackupPath` setting
// holds it; a relative stored path is taken below it), else the same device folder / YYYYMM /
// YYYYMMDD / name below `backupPath` when that is a regular file, else nothing.
std::optional<std::string> LocateBackupRecording(std::string_view storedFilePath,
                                                 std::string_view backupPath,
                                                 const VolumeTable& volumes = SystemVolumes());

// The recording of a record whose list is not known (the player, the lists' file facts): a
// drive-letter path on a removable volume names a file on that card (NativeCardPath()), taken when
// it is a regular file; every other path, and a card path whose file is not there, is looked up as
// a backup record's (LocateBackupRecording()). An imported record's recording is found where the
// import found it, inside a folder imported from (ImportedFolders.h).
std::optional<std::string> LocateRecording(std::string_view storedFilePath,
                                           std::string_view backupPath,
                                           const VolumeTable& volumes = SystemVolumes());

// A resolver (for ReadRemark()) that finds backup records' recordings below `backupPath`.
PathResolver BackupRecordResolver(std::string backupPath);

}  // namespace orvix
