#pragma once
// Writes a new file under a temporary name in the destination's folder and renames it over the
// destination only when complete, so a failed write leaves any earlier file as it was.
// Used by one thread at a time.
#include <cstdint>
#include <filesystem>

#include "core/platform/File.h"

namespace orvix {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();  // removes the temporary file unless committed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool Create(const std::filesystem::path& destination);
    // Appends; false once any write has failed.
    bool Append(const void* data, size_t size);
    bool WriteAt(int64_t offset, const void* data, size_t size);
    // Flushes the file and renames it over the destination.
    bool Commit();
    void Discard();

    int64_t Size() const { return size_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path temp_;
    File file_;
    int64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace orvix
