/*
 * Turns a stored drive-letter path into a native path below a chosen root, either a removable
 * volume's mount point or a folder bound to one letter.
 */
#include "core/store/DrivePaths.h"

#include <cctype>

#include "core/platform/SafePath.h"

namespace orvix {

std::optional<std::string> NativeCardPath(std::string_view stored, const VolumeTable& volumes) {
    if (!HasDriveLetter(stored)) {
        return std::nullopt;
    }
    auto volume = volumes.ByLetter(stored[0]);
    if (!volume || !volume->removable) {
        return std::nullopt;
    }
    // substr(2) drops the letter and colon, leaving the part resolved inside the root.
    return ResolveInside(volume->mountPoint, stored.substr(2));
}

PathResolver SystemPathResolver() {
    // The volume table is read on each call, so volumes mounted later are seen.
    return [](std::string_view stored) { return NativeCardPath(stored, SystemVolumes()); };
}

PathResolver BindDriveToFolder(char letter, std::filesystem::path root) {
    // Uppercased once, so both cases of the stored letter compare equal.
    const int bound = std::toupper(static_cast<unsigned char>(letter));
    return [bound, root = std::move(root)](std::string_view stored) -> std::optional<std::string> {
        if (HasDriveLetter(stored) &&
            std::toupper(static_cast<unsigned char>(stored[0])) == bound) {
            return ResolveInside(root, stored.substr(2));
        }
        return std::nullopt;
    };
}

}  // namespace orvix
