#pragma once
// Writes a new file that replaces the destination only when complete, so a failed write leaves any
// earlier file as it was and a killed run leaves nothing the next one does not clear away
// (PendingReplacement). A symbolic link at the destination is refused: it is neither written
// through nor replaced. Used by one thread at a time.
#include <cstdint>
#include <filesystem>

#include "core/platform/PendingReplacement.h"

namespace orvix {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();  // discards the new file unless committed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool Create(const std::filesystem::path& destination);
    // Appends; false once any write has failed.
    bool Append(const void* data, size_t size);
    bool WriteAt(int64_t offset, const void* data, size_t size);
    // Flushes the file and puts it in place of the destination.
    bool Commit();
    void Discard();

    int64_t Size() const { return size_; }

private:
    PendingReplacement pending_;
    int64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace orvix
