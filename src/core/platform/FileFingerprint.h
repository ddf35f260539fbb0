#pragma once
// What a file held when it was read, to tell later whether it still holds exactly that: its size
// and a hash of every byte. A move deletes the card's call log only while it matches what the
// records were loaded from. Any thread; one FingerprintHasher per thread.
#include <array>
#include <cstddef>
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

// Hashes bytes handed over in pieces of any size: the same bytes give the same fingerprint however
// they were split, so a reader can take it in the pass that reads the records.
class FingerprintHasher {
public:
    FingerprintHasher();
    void Add(const void* data, size_t size);
    FileFingerprint Finish() const;

private:
    static constexpr size_t kStripe = 32;
    void AddStripe(const unsigned char* stripe);

    // Four independent lanes: the multiplications of one do not wait for another's.
    std::array<uint64_t, 4> lanes_{};
    std::array<unsigned char, kStripe> pending_{};
    size_t pendingSize_ = 0;
    int64_t size_ = 0;
};

// Nothing when the file cannot be read (a link or a special file is not read).
std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& path);
std::optional<FileFingerprint> FingerprintOf(const File& file);

}  // namespace orvix
