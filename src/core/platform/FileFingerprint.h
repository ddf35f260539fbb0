#pragma once
// What a file held when it was read, to tell later whether it still holds exactly that: its size
// and a hash of every byte. A move deletes the card's call log only while it matches what the
// records were loaded from. Any thread.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/platform/File.h"

namespace orvix {

struct FileFingerprint {
    int64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

// Nothing when the file cannot be read (a link or a special file is not read).
std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& path);
std::optional<FileFingerprint> FingerprintOf(const File& file);

}  // namespace orvix
