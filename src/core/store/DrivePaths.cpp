#include "core/store/DrivePaths.h"

#include <cctype>

#include "core/platform/SafePath.h"
#include "core/platform/VolumeTable.h"

namespace orvix {

PathResolver SystemPathResolver() {
    return [](std::string_view stored) { return NativePath(stored); };
}

PathResolver BindDriveToFolder(char letter, std::filesystem::path root) {
    const int bound = std::toupper(static_cast<unsigned char>(letter));
    return [bound, root = std::move(root)](std::string_view stored) -> std::optional<std::string> {
        if (stored.size() >= 2 && stored[1] == ':' &&
            std::toupper(static_cast<unsigned char>(stored[0])) == bound) {
            return ResolveBelow(root, stored.substr(2));
        }
        return NativePath(stored);
    };
}

}  // namespace orvix
