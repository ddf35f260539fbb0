#pragma once
// The program's view of drives: mounted volumes read from mountinfo and sysfs, each removable one
// given a drive letter from D upwards (kept while it stays mounted), C for the root file system.
// Existing folders named in the setting `CardFolders` (';' separated, handed in by the program and
// the command-line tool, which read the settings) and in $ORVIX_CARD_DIRS (':' separated) are
// listed as removable volumes too. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

enum class DriveType { kNoRootDir, kRemovable, kFixed };

struct Volume {
    char letter = 0;         // 'C'..'Z'
    std::string mountPoint;  // native folder, no trailing separator (except "/")
    bool removable = false;
};

struct DiskSpace {
    uint64_t capacity = 0;
    uint64_t freeBytes = 0;  // free for an unprivileged user
};

class VolumeTable {
public:
    // Roots are injectable so tests can hand in a fake system.
    explicit VolumeTable(std::filesystem::path mountinfo = "/proc/self/mountinfo",
                         std::filesystem::path sysRoot = "/sys");

    // Reads the mounts again; letters of volumes still mounted stay as they were.
    void Rescan();
    std::vector<Volume> Volumes() const;
    std::optional<Volume> ByLetter(char letter) const;
    // The letter of the volume holding `path` (the longest matching mount point).
    std::optional<char> LetterOf(const std::filesystem::path& path) const;

    DriveType TypeOf(char letter) const;
    static std::optional<DiskSpace> SpaceOf(const std::filesystem::path& folder);

    // The value of the `CardFolders` setting (';' separated); used from the next Rescan().
    void SetCardFoldersSetting(std::string_view setting);
    // Extra card folders, in addition to the setting and the environment (tests).
    void SetExtraCardFolders(std::vector<std::string> folders);

private:
    std::vector<std::string> CardFolders() const;

    std::filesystem::path mountinfo_;
    std::filesystem::path sysRoot_;
    mutable std::mutex mutex_;
    std::vector<Volume> volumes_;
    std::map<std::string, char> lettersByMount_;
    std::vector<std::string> settingCardFolders_;
    std::vector<std::string> extraCardFolders_;
};

// The process-wide table (rescanned by the card watch).
VolumeTable& SystemVolumes();

// A stored path -> native path, lexically (see SafePath.h for the forms):
//  - a drive-letter path ("G:\RECORD\x.xtr") resolves below its volume's root (ResolveBelow());
//    nothing when the drive is unknown or ".." would climb above the root;
//  - an absolute native path ("/home/u/Backups/") is lexically normalised: backslashes are
//    separators, "." and ".." are applied, trailing separators go; nothing when ".." climbs above
//    "/". That is how this program writes the `BackupPath` setting and backup records on this
//    machine; a path read from a backup log must further lie inside the backup store
//    (LocateBackupRecording() in RecordingLocation.h, LiesInside());
//  - a relative path has no root to anchor it: nothing. Resolve it for its root with
//    ResolveBelow() or ResolveUnlettered().
// A NUL byte gives nothing. Symbolic links are not looked at: a caller that touches the file asks
// LiesInside() (or uses NativeCardPath() in DrivePaths.h for a card record's path).
std::optional<std::string> NativePath(std::string_view stored);
std::optional<std::string> NativePath(std::string_view stored, const VolumeTable& table);

}  // namespace orvix
