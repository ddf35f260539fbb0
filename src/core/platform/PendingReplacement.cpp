/*
 * Builds a replacement either as an unnamed file in the destination's folder or under a random
 * "DEST.tmp-N" name, then renames it over the destination. The flock held on the open descriptor
 * tells a live run's temporary from a killed run's. RemoveStaleTemporaries deletes only names it
 * can lock that still name the locked file, and Create calls it before making a new one. An
 * unnamed file gets a temporary name only in PutInPlace, because rename needs a name. Discard
 * unlinks that name, or just closes the unnamed file.
 */
#include "core/platform/PendingReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orvix {

namespace {

constexpr std::string_view kTempMark = ".tmp-";
// 0xFFFFFF is 16777215, eight digits, so every name NewTemporaryName makes passes
// IsTemporaryNameFor.
constexpr size_t kMaxTempDigits = 8;  // 0xFFFFFF in decimal
// After eight name collisions Create gives up with EEXIST.
constexpr int kNameAttempts = 8;

std::filesystem::path ReplacementFolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::filesystem::path NewTemporaryName(const std::filesystem::path& destination) {
    // Each thread seeds its own generator once, so no state is shared between threads.
    static thread_local std::mt19937 random{std::random_device{}()};
    std::filesystem::path temp = destination;
    // The suffix is appended to the whole path: "/x/log.bin" becomes "/x/log.bin.tmp-4821".
    temp += std::string(kTempMark) + std::to_string(random() & 0xFFFFFF);
    return temp;
}

// True when `path` (not followed) still names the file open as `fd`.
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    // lstat is used, so a link placed at the name never counts as the open file.
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Linking an unnamed file in goes through its /proc entry.
bool CanLinkUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

bool TemporaryFileSystemRefusal(int error) {
    // These errors mean the folder's file system has no unnamed files. Any other error is a real
    // failure.
    return error == EISDIR || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace

PendingReplacement::~PendingReplacement() {
    Discard();
}

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : destination_(std::move(other.destination_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)) {
    // Clearing the name keeps the moved-from destructor's Discard from unlinking the file now
    // owned here.
    other.temp_.clear();
}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept {
    if (this != &other) {
        // The current file is discarded first, so its temporary name is not left on disk.
        Discard();
        destination_ = std::move(other.destination_);
        temp_ = std::move(other.temp_);
        file_ = std::move(other.file_);
        other.temp_.clear();
    }
    return *this;
}

PendingReplacement PendingReplacement::Create(const std::filesystem::path& destination,
                                              unsigned mode) {
    PendingReplacement pending;
    // A path like "dir/" has no file name: nothing is created and errno is EISDIR.
    if (!destination.has_filename()) {
        errno = EISDIR;
        return pending;
    }
    pending.destination_ = destination;
    RemoveStaleTemporaries(destination);
    if (CanLinkUnnamedFiles()) {
        pending.file_ = File::CreateUnnamedIn(ReplacementFolderOf(destination), mode);
        if (pending.file_.IsOpen()) {
            // Locked before it ever has a name, so the instant it has one no cleanup takes it.
            ::flock(pending.file_.Descriptor(), LOCK_EX | LOCK_NB);
            return pending;
        }
        // A real failure returns with errno as set and does not fall back to named files.
        if (!TemporaryFileSystemRefusal(errno)) {
            return pending;
        }
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path temp = NewTemporaryName(destination);
        File file = File::CreateExclusive(temp, mode);
        if (!file.IsOpen()) {
            // A collision tries another random name. Any other failure ends Create with errno as
            // set.
            if (errno == EEXIST) {
                continue;
            }
            return pending;
        }
        // A cleanup may have taken the new file in the instant before the lock: it is then that
        // cleanup's to remove. File systems without flock write unlocked.
        if (::flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            continue;
        }
        // The lock does not prove the name survived: a cleanup that locked first may have unlinked
        // it, or another file may now be there.
        if (!StillNamed(file.Descriptor(), temp)) {
            continue;
        }
        pending.temp_ = temp;
        pending.file_ = std::move(file);
        return pending;
    }
    // All attempts were used up by collisions or lost names.
    errno = EEXIST;
    return pending;
}

bool PendingReplacement::PutInPlace() {
    if (!file_.IsOpen()) {
        return false;
    }
    if (temp_.empty()) {
        // linkat cannot replace the destination: the file gets its temporary name first.
        for (int attempt = 0; attempt < kNameAttempts && temp_.empty(); ++attempt) {
            std::filesystem::path temp = NewTemporaryName(destination_);
            if (file_.LinkAs(temp)) {
                temp_ = temp;
            } else if (errno != EEXIST) {
                // Only a collision is worth another name. Other errors stop, and the file is
                // discarded.
                break;
            }
        }
        if (temp_.empty()) {
            Discard();
            return false;
        }
    }
    // rename replaces whatever the destination names. On failure Discard removes the temporary
    // name.
    if (::rename(temp_.c_str(), destination_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_.clear();
    // Closing after the rename releases the lock only once the temporary name is gone.
    file_.Close();
    return true;
}

void PendingReplacement::Discard() {
    // Unlinked while still locked, so no cleanup ever sees it unlocked under its name.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    file_.Close();
}

bool IsTemporaryNameFor(const std::filesystem::path& name,
                        const std::filesystem::path& destination) {
    const std::string candidate = name.filename().string();
    std::string prefix = destination.filename().string();
    if (prefix.empty()) {
        return false;
    }
    prefix += kTempMark;
    // The suffix must hold 1 to 8 characters. For "log.bin" the prefix is 13 characters, so
    // "log.bin.tmp-7" (14) passes and "log.bin.tmp-" (13) fails.
    if (candidate.size() <= prefix.size() || candidate.size() > prefix.size() + kMaxTempDigits ||
        candidate.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < candidate.size(); ++i) {
        if (candidate[i] < '0' || candidate[i] > '9') {
            return false;
        }
    }
    return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& destination) {
    if (!destination.has_filename()) {
        return;
    }
    const std::filesystem::path folder = ReplacementFolderOf(destination);
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    // A folder that cannot be listed just yields no candidates, and nothing is removed.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (IsTemporaryNameFor(it->path().filename(), destination)) {
            // Names are collected first, so nothing is unlinked while the folder is being
            // iterated.
            candidates.push_back(folder / it->path().filename());
        }
    }
    for (const auto& path : candidates) {
        // Never follows a link, never waits on a FIFO; only a regular file nobody holds locked.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        // A lock that is taken means no live run holds the file. StillNamed then confirms the name
        // was not changed over in the meantime. Closing afterwards drops the lock whether or not
        // anything was unlinked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(fd, path)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace orvix
