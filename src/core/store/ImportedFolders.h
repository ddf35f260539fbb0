#pragma once
// The folders recordings were imported from while the program runs. An imported record names its
// recording by the path the import found, which may lie anywhere the user chose; such a path is
// taken as a recording only inside one of these folders, so a backup log cannot point the player
// or the lists elsewhere. Process-wide, like the volume table; any thread.
#include <string>
#include <string_view>

namespace orvix {

// `folder`: the native absolute folder an import scanned.
void AddImportedFolder(std::string_view folder);

// True for a native absolute path strictly inside a folder imported from (links resolved).
bool LiesInImportedFolder(std::string_view nativePath);

}  // namespace orvix
