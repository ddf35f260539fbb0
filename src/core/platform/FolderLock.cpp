/*
 * Serializes writers on a folder by holding an exclusive flock on a descriptor of the folder
 * itself, and the object owns that one descriptor. Closing the descriptor releases the lock.
 */
#include "core/platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvix {

FolderLock::~FolderLock() {
    Unlock();
}

// The moved-from object is left at -1, so its destructor closes nothing and releases nothing.
FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Any lock this object already holds is released before it takes over the other's.
        Unlock();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::Status FolderLock::TryLock(const std::filesystem::path& folder) {
    return Take(folder, false, {});
}

FolderLock::Status FolderLock::Lock(const std::filesystem::path& folder,
                                    const std::function<void()>& waiting) {
    return Take(folder, true, waiting);
}

void FolderLock::Unlock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor releases the lock
        fd_ = -1;
    }
}

FolderLock::Status FolderLock::Take(const std::filesystem::path& folder, bool wait,
                                    const std::function<void()>& waiting) {
    // A held lock is dropped first, so a failed attempt leaves this object holding nothing.
    Unlock();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Status::kFailed;
    }
    // A non-blocking try comes first, so `waiting` runs only when another holder actually exists.
    int rc = ::flock(fd, LOCK_EX | LOCK_NB);
    if (rc != 0 && errno == EWOULDBLOCK && wait) {
        if (waiting) {
            waiting();
        }
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
    }
    if (rc != 0) {
        // Only the non-waiting path can end here with EWOULDBLOCK.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Status::kBusy : Status::kFailed;
    }
    fd_ = fd;
    return Status::kLocked;
}

}  // namespace orvix
