/*
 * Create opens an exclusive temporary file beside the destination. Append and WriteAt write into
 * it and track the furthest byte written, and Commit syncs, closes and renames it over the
 * destination. Any failed write sets failed_, after which Commit discards instead. Discard, which
 * the destructor also runs, removes a temporary that was never renamed.
 */
#include "core/audio/ReplacementFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

namespace orvix {

ReplacementFile::~ReplacementFile() {
    Discard();
}

bool ReplacementFile::Create(const std::filesystem::path& destination) {
    Discard();
    destination_ = destination;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(destination.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return false;  // never rename over a folder or a device
        }
        // The temporary takes the destination's permission bits, so the renamed file keeps them; a
        // new destination gets 0644.
        mode = st.st_mode & 07777;
    }
    std::random_device random;
    // Up to eight random 24-bit suffixes are tried in case a name is already taken.
    for (int attempt = 0; attempt < 8 && !file_.IsOpen(); ++attempt) {
        temp_ = destination;
        temp_ += ".tmp-" + std::to_string(random() & 0xFFFFFF);
        file_ = File::CreateExclusive(temp_, mode);
    }
    if (!file_.IsOpen()) {
        temp_.clear();
        return false;
    }
    size_ = 0;
    failed_ = false;
    return true;
}

bool ReplacementFile::Append(const void* data, size_t size) {
    if (failed_ || !file_.IsOpen() || !file_.WriteAt(size_, data, size)) {
        failed_ = true;
        return false;
    }
    size_ += static_cast<int64_t>(size);
    return true;
}

bool ReplacementFile::WriteAt(int64_t offset, const void* data, size_t size) {
    if (failed_ || !file_.IsOpen() || !file_.WriteAt(offset, data, size)) {
        failed_ = true;
        return false;
    }
    size_ = std::max(size_, offset + static_cast<int64_t>(size));
    return true;
}

bool ReplacementFile::Commit() {
    if (failed_ || !file_.IsOpen() || !file_.Sync()) {
        Discard();
        return false;
    }
    file_.Close();
    if (::rename(temp_.c_str(), destination_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_.clear();
    return true;
}

void ReplacementFile::Discard() {
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace orvix
