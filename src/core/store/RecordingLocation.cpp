#include "core/store/RecordingLocation.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/BackupLocation.h"

namespace orvix {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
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

// "<backupPath><device folder>\YYYYMM\YYYYMMDD\name" for a path that ends in those four parts.
std::optional<std::string> InCurrentStore(std::string_view stored, std::string_view backupPath) {
    auto parts = Components(stored);
    if (parts.size() < 4 || backupPath.empty()) {
        return std::nullopt;
    }
    std::string_view folder = parts[parts.size() - 4];
    std::string_view month = parts[parts.size() - 3];
    std::string_view day = parts[parts.size() - 2];
    std::string_view name = parts.back();
    const bool knownFolder = folder == BackupFolderName(0) || folder == BackupFolderName(1);
    if (!knownFolder || !AllDigits(month, 6) || !AllDigits(day, 8) || day.substr(0, 6) != month ||
        name == "." || name == "..") {
        return std::nullopt;
    }
    std::string candidate(backupPath);
    if (candidate.back() != '/' && candidate.back() != '\\') {
        candidate += '/';
    }
    for (auto part : {folder, month, day, name}) {
        candidate += part;
        candidate += '/';
    }
    candidate.pop_back();
    return NativePath(candidate);
}

}  // namespace

std::optional<std::string> LocateRecording(std::string_view storedFilePath,
                                           std::string_view backupPath) {
    auto native = NativePath(storedFilePath);
    if (native && IsRegularFile(*native)) {
        return native;
    }
    auto moved = InCurrentStore(storedFilePath, backupPath);
    if (moved && IsRegularFile(*moved)) {
        return moved;
    }
    return native;
}

std::optional<std::string> LocateRecording(std::string_view storedFilePath) {
    return LocateRecording(storedFilePath, GetSettingString("BackupPath"));
}

}  // namespace orvix
