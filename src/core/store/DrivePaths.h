#pragma once
// Resolving the stored paths of records ("G:\RECORD\...") to native files. The program resolves
// through the volume table (NativePath); the command-line tool binds the letter it was given to
// the card folder it reads. Either way a path that climbs above its drive's root resolves to
// nothing. Any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/SafePath.h"  // ResolveBelow

namespace orvix {

using PathResolver = std::function<std::optional<std::string>(std::string_view stored)>;

// NativePath() through the process-wide volume table.
PathResolver SystemPathResolver();

// `letter` (either case) resolves below `root`; every other path through the volume table.
PathResolver BindDriveToFolder(char letter, std::filesystem::path root);

}  // namespace orvix
