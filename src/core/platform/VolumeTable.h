#pragma once
// The program's view of drives: mounted volumes read from mountinfo and sysfs, each removable one
// given a drive letter from D upwards (kept while it stays mounted), C for the root file system.
// Existing folders named in the setting `CardFolders` (';' separated) and in $ORVIX_CARD_DIRS
// (':' separated) are listed as removable volumes too. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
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

    // Extra card folders, in addition to the setting and the environment (tests).
    void SetExtraCardFolders(std::vector<std::string> folders);

private:
    std::vector<std::string> CardFolders() const;

    std::filesystem::path mountinfo_;
    std::filesystem::path sysRoot_;
    mutable std::mutex mutex_;
    std::vector<Volume> volumes_;
    std::map<std::string, char> lettersByMount_;
    std::vector<std::string> extraCardFolders_;
};

// The process-wide table (rescanned by the card watch).
VolumeTable& SystemVolumes();

// Any stored path -> native path. A drive-letter path ("G:\RECORD\x.xtr") resolves through the
// volume table; other backslashes become '/'. A path whose ".." would climb above its volume root,
// or whose drive is unknown, yields nullopt.
std::optional<std::string> NativePath(std::string_view stored);
std::optional<std::string> NativePath(std::string_view stored, const VolumeTable& table);

}  // namespace orvix
