#pragma once
// Resolving a card record's stored path ("G:\RECORD\...") to the native file on the card. The
// program resolves through the volume table; the command-line tool binds the letter it was given
// to the card folder it reads. Either way the path resolves below the card's root and never leaves
// it, neither by ".." nor through a symbolic link (ResolveInside()); any other path resolves to
// nothing. A backup record's path is found with LocateBackupRecording() (RecordingLocation.h).
// Any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/VolumeTable.h"

namespace orvix {

using PathResolver = std::function<std::optional<std::string>(std::string_view stored)>;

// A drive-letter path on a removable volume of `volumes` (the card is one) below that volume's
// root; nothing for another drive (the root file system is not a card) or another form.
std::optional<std::string> NativeCardPath(std::string_view stored, const VolumeTable& volumes);

// NativeCardPath() through the process-wide volume table.
PathResolver SystemPathResolver();

// `letter` (either case) resolves below `root`; every other path to nothing.
PathResolver BindDriveToFolder(char letter, std::filesystem::path root);

}  // namespace orvix
