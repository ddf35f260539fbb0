/*
 * Writes through a PendingReplacement while tracking the size written and a sticky failure flag.
 * After the first failed write, every later write fails, and Commit discards the file.
 */
#include "core/platform/ReplacementFile.h"

#include <sys/stat.h>

#include <algorithm>

namespace orvix {

ReplacementFile::~ReplacementFile() {
    Discard();
}

bool ReplacementFile::Create(const std::filesystem::path& destination) {
    Discard();
    mode_t mode = 0644;
    struct stat st {};
    // lstat sees a link at the destination as a link rather than as its target.
    if (::lstat(destination.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return false;  // never a folder, a device or a link: the user's, not ours to replace
        }
        // An existing file's permission bits carry over, so 0600 stays 0600. A missing destination
        // gets 0644.
        mode = st.st_mode & 07777;
    }
    pending_ = PendingReplacement::Create(destination, mode);
    // Create resets the size and the failure flag for each new file.
    size_ = 0;
    failed_ = false;
    return pending_.IsOpen();
}

bool ReplacementFile::Append(const void* data, size_t size) {
    if (failed_ || !pending_.IsOpen() || !pending_.Out().WriteAt(size_, data, size)) {
        failed_ = true;
        return false;
    }
    size_ += static_cast<int64_t>(size);
    return true;
}

bool ReplacementFile::WriteAt(int64_t offset, const void* data, size_t size) {
    if (failed_ || !pending_.IsOpen() || !pending_.Out().WriteAt(offset, data, size)) {
        failed_ = true;
        return false;
    }
    // The size tracks the furthest byte written: at 100 bytes, writing 20 at offset 90 makes it
    // 110.
    size_ = std::max(size_, offset + static_cast<int64_t>(size));
    return true;
}

bool ReplacementFile::Commit() {
    // A failed sync counts as a failed write, so an incomplete file never replaces the
    // destination.
    if (failed_ || !pending_.IsOpen() || !pending_.Out().Sync()) {
        Discard();
        return false;
    }
    return pending_.PutInPlace();
}

void ReplacementFile::Discard() {
    pending_.Discard();
}

}  // namespace orvix
