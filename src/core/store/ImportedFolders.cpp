/*
 * Keeps a process-wide, mutex-guarded list of folders and answers whether a path lies inside any
 * of them. Adding ignores duplicates and paths that are not native absolute.
 */
#include "core/store/ImportedFolders.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/platform/SafePath.h"

namespace orvix {

namespace {

struct Folders {
    std::mutex mutex;
    std::vector<std::string> list;
};

// Function-local static: built on first use.
Folders& ImportedFolders() {
    static Folders folders;
    return folders;
}

}  // namespace

void AddImportedFolder(std::string_view folder) {
    if (!IsNativeAbsolute(folder)) {
        return;
    }
    Folders& folders = ImportedFolders();
    const std::lock_guard lock(folders.mutex);
    if (std::find(folders.list.begin(), folders.list.end(), folder) == folders.list.end()) {
        folders.list.emplace_back(folder);
    }
}

bool LiesInImportedFolder(std::string_view nativePath) {
    if (!IsNativeAbsolute(nativePath)) {
        return false;
    }
    std::vector<std::string> list;
    {
        Folders& folders = ImportedFolders();
        const std::lock_guard lock(folders.mutex);
        // The copy lets LiesInside resolve paths on disk without holding the lock.
        list = folders.list;
    }
    const std::filesystem::path path(nativePath);
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& folder) { return LiesInside(path, folder); });
}

}  // namespace orvix
