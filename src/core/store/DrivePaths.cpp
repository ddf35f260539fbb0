#include "core/store/DrivePaths.h"

#include <cctype>
#include <vector>

#include "core/platform/VolumeTable.h"

namespace orvix {

PathResolver SystemPathResolver() {
    return [](std::string_view stored) { return NativePath(stored); };
}

std::optional<std::string> ResolveBelow(const std::filesystem::path& root,
                                        std::string_view relative) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find_first_of("\\/", pos);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        std::string_view part = relative.substr(pos, end - pos);
        if (part == "..") {
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        pos = end + 1;
    }
    std::filesystem::path native = root;
    for (auto part : parts) {
        native /= std::string(part);
    }
    return native.string();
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
