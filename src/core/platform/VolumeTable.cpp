/*
 * Gives each removable mount and each card folder a drive letter from D to Z, with "/" as C, so
 * drive-letter paths can be turned into native ones. Rescan reads the mountinfo file and judges
 * removability from the mount location or from sysfs flags under sysRoot_. It then adds the card
 * folders and rebuilds volumes_ under mutex_, keeping the letters mounts already had. Lookups only
 * read volumes_ under the same mutex, so they show the state of the last Rescan. SystemVolumes
 * scans once on first use; later changes appear only after another Rescan.
 */
#include "core/platform/VolumeTable.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "core/platform/MountWatcher.h"
#include "core/platform/SafePath.h"

namespace orvix {

namespace {

struct MountEntry {
    // These are the device's major:minor numbers, the third mountinfo field. Rescan uses them to
    // find the device under sysRoot_/dev/block.
    std::string devNumbers;  // "8:17"
    std::string mountPoint;
};

// mountinfo escapes blanks and backslashes in paths as \ooo.
std::string UnescapeMountPath(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            // The escape holds three octal digits; example: "\040" gives 0*64+4*8+0 = 32, a blank.
            out.push_back(
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<MountEntry> ReadMountinfo(const std::filesystem::path& file) {
    std::vector<MountEntry> mounts;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devNumbers, root, mountPoint;
        // The mount point is the fifth field, and lines with fewer than five fields are skipped.
        // Blanks in paths arrive escaped, so splitting on whitespace does not cut a path.
        if (fields >> id >> parent >> devNumbers >> root >> mountPoint) {
            mounts.push_back({devNumbers, UnescapeMountPath(mountPoint)});
        }
    }
    return mounts;
}

bool ReadFlag(const std::filesystem::path& file) {
    std::ifstream in(file);
    int v = 0;
    // Only a file whose first number is exactly 1 counts. A missing or unreadable file reads as
    // false.
    return (in >> v) && v == 1;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    // A '/' must follow the prefix, so "/media2/x" is not under "/media" and neither is "/media"
    // itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string WithoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in{std::string(text)};
    while (std::getline(in, part, sep)) {
        // Empty pieces are dropped, so "a;;b;" gives two folders.
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

}  // namespace

VolumeTable::VolumeTable(std::filesystem::path mountinfo, std::filesystem::path sysRoot)
    : mountinfo_(std::move(mountinfo)), sysRoot_(std::move(sysRoot)) {}

void VolumeTable::SetCardFoldersSetting(std::string_view setting) {
    // The setting is split before the lock is taken, so the lock is held only for the swap.
    auto folders = Split(setting, ';');
    std::lock_guard lock(mutex_);
    settingCardFolders_ = std::move(folders);
}

void VolumeTable::SetExtraCardFolders(std::vector<std::string> folders) {
    std::lock_guard lock(mutex_);
    extraCardFolders_ = std::move(folders);
}

// The order is the setting, then ORVIX_CARD_DIRS, then the extra folders. Rescan keeps the first
// copy of a duplicate, and earlier folders get lower letters. The lock is released while the
// environment is read.
std::vector<std::string> VolumeTable::CardFolders() const {
    std::vector<std::string> folders;
    {
        std::lock_guard lock(mutex_);
        folders = settingCardFolders_;
    }
    if (const char* env = std::getenv("ORVIX_CARD_DIRS")) {
        for (const auto& f : Split(env, ':')) {
            folders.push_back(f);
        }
    }
    std::lock_guard lock(mutex_);
    folders.insert(folders.end(), extraCardFolders_.begin(), extraCardFolders_.end());
    return folders;
}

void VolumeTable::Rescan() {
    bool haveRoot = false;
    std::vector<std::string> removable;
    std::set<std::string> seen;
    for (const auto& m : ReadMountinfo(mountinfo_)) {
        // The root mount only decides whether C is listed; it never takes a letter.
        if (m.mountPoint == "/") {
            haveRoot = true;
            continue;
        }
        bool isRemovable = IsUnder(m.mountPoint, "/media") || IsUnder(m.mountPoint, "/run/media");
        if (!isRemovable) {
            std::error_code ec;
            // canonical follows the sysfs link to the device's folder. A partition's folder holds
            // a "partition" file and sits inside its disk's folder, so the disk's flag is read for
            // it.
            auto dev = std::filesystem::canonical(sysRoot_ / "dev/block" / m.devNumbers, ec);
            if (!ec) {
                isRemovable = ReadFlag(dev / "removable") ||
                              (std::filesystem::exists(dev / "partition", ec) &&
                               ReadFlag(dev.parent_path() / "removable"));
            }
        }
        if (isRemovable && seen.insert(m.mountPoint).second) {
            removable.push_back(m.mountPoint);
        }
    }
    for (const auto& folder : CardFolders()) {
        std::error_code ec;
        // Card folders are made absolute and normalised so they compare equal to mount points and
        // are not lettered twice. A folder that is not an existing directory is skipped for this
        // scan.
        auto path = WithoutTrailingSlash(std::filesystem::absolute(folder, ec).lexically_normal());
        if (std::filesystem::is_directory(path, ec) && seen.insert(path).second) {
            removable.push_back(path);
        }
    }

    std::lock_guard lock(mutex_);
    // A mount still present keeps its old letter, so a card keeps its letter while others come and
    // go. Mounts missing from this scan lose their letters.
    std::map<std::string, char> kept;
    std::set<char> used;
    for (const auto& mount : removable) {
        auto it = lettersByMount_.find(mount);
        if (it != lettersByMount_.end()) {
            kept[mount] = it->second;
            used.insert(it->second);
        }
    }
    for (const auto& mount : removable) {
        if (kept.count(mount)) {
            continue;
        }
        // New mounts take the lowest free letter from D, in the order they appear in `removable`.
        // Once Z is taken, a further mount gets no letter and is left out of volumes_.
        for (char l = 'D'; l <= 'Z'; ++l) {
            if (!used.count(l)) {
                kept[mount] = l;
                used.insert(l);
                break;
            }
        }
    }
    lettersByMount_ = kept;
    volumes_.clear();
    // C is listed when "/" is mounted, and also when the mountinfo file is missing so no scan was
    // possible.
    if (haveRoot || !std::filesystem::exists(mountinfo_)) {
        volumes_.push_back({'C', "/", false});
    }
    for (const auto& [mount, letter] : lettersByMount_) {
        volumes_.push_back({letter, mount, true});
    }
    // Sorting by letter makes Volumes() list C first, then D onward.
    std::sort(volumes_.begin(), volumes_.end(),
              [](const Volume& a, const Volume& b) { return a.letter < b.letter; });
}

std::vector<Volume> VolumeTable::Volumes() const {
    std::lock_guard lock(mutex_);
    return volumes_;
}

std::optional<Volume> VolumeTable::ByLetter(char letter) const {
    // Letters are stored upper-case, so "g" finds G.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::lock_guard lock(mutex_);
    for (const auto& v : volumes_) {
        if (v.letter == letter) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<char> VolumeTable::LetterOf(const std::filesystem::path& path) const {
    std::error_code ec;
    std::string p = WithoutTrailingSlash(std::filesystem::absolute(path, ec).lexically_normal());
    std::lock_guard lock(mutex_);
    const Volume* best = nullptr;
    for (const auto& v : volumes_) {
        // The longest matching mount point wins. A path on a card under /media therefore gets the
        // card's letter rather than C, which matches every path.
        bool inside = v.mountPoint == "/" || p == v.mountPoint || IsUnder(p, v.mountPoint);
        if (inside && (best == nullptr || v.mountPoint.size() > best->mountPoint.size())) {
            best = &v;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->letter;
}

DriveType VolumeTable::TypeOf(char letter) const {
    auto v = ByLetter(letter);
    if (!v) {
        return DriveType::kNoRootDir;
    }
    return v->removable ? DriveType::kRemovable : DriveType::kFixed;
}

std::optional<DiskSpace> VolumeTable::SpaceOf(const std::filesystem::path& folder) {
    struct statvfs st {};
    // Both counts are in units of f_frsize, and f_bavail is the space open to unprivileged users.
    // Example: 1000 blocks of 4096 bytes give 4096000 bytes.
    if (::statvfs(folder.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return DiskSpace{static_cast<uint64_t>(st.f_blocks) * st.f_frsize,
                     static_cast<uint64_t>(st.f_bavail) * st.f_frsize};
}

VolumeTable& SystemVolumes() {
    static VolumeTable table(SystemMountinfoPath());
    static std::once_flag scanned;
    // call_once makes sure the first Rescan runs only once, even when several threads reach it
    // first together.
    std::call_once(scanned, [] { table.Rescan(); });
    return table;
}

std::optional<std::string> NativePath(std::string_view stored) {
    return NativePath(stored, SystemVolumes());
}

std::optional<std::string> NativePath(std::string_view stored, const VolumeTable& table) {
    if (IsNativeAbsolute(stored)) {
        // A native absolute path ignores the table and is only normalised below "/".
        return ResolveBelow("/", stored);
    }
    if (!HasDriveLetter(stored)) {
        return std::nullopt;
    }
    auto volume = table.ByLetter(stored[0]);
    if (!volume) {
        return std::nullopt;
    }
    // Drops "X:" and resolves the rest below the mount point. Example: "G:\RECORD\x.xtr" with G on
    // "/media/u/CARD" gives "/media/u/CARD/RECORD/x.xtr".
    return ResolveBelow(volume->mountPoint, stored.substr(2));
}

}  // namespace orvix
