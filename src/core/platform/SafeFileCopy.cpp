/*
 * Copies a regular file so the destination only ever appears whole. When the copy must not replace
 * an existing file, the bytes go to an unnamed file that is linked in under the destination's
 * name. Otherwise, or when unnamed files are unavailable, they go to a hidden ".NAME.part" file
 * that is then renamed into place. CopyFileSafely chooses between the two and rewinds the source
 * before each attempt. CompareContent reads two files side by side in 1 MiB blocks.
 */
#include "core/platform/SafeFileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/platform/File.h"

namespace orvix {

namespace {

// 1 MiB, used for the read/write fallback and for each block CompareContent compares.
constexpr size_t kBufferSize = 1 << 20;

// "/a/clip.mp4" gives "/a/.clip.mp4.part": a fixed name, hidden beside the destination.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& destination) {
    std::string name = ".";
    name += destination.filename().string();
    name += ".part";
    return destination.parent_path() / name;
}

// Copies every byte up to the source's end; copy_file_range lets the kernel move the data,
// read/write is the fallback for file systems that refuse it.
bool CopyBytes(const File& in, File& out) {
    int64_t done = 0;
    for (;;) {
        // Each call asks the kernel to move up to 64 MiB. A result of 0 means the source's end was
        // reached.
        int64_t n = out.CopyFrom(in, kBufferSize * 64);
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            return true;
        } else if (errno == EINTR) {
            continue;
        } else if (done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                 errno == EOPNOTSUPP || errno == EBADF)) {
            // These errors are taken as "not supported here" only while nothing has been copied
            // yet. After that, any error fails the copy.
            break;
        } else {
            return false;
        }
    }
    // The fallback copies the rest with plain reads and writes, retrying reads interrupted by a
    // signal.
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        ssize_t n = ::read(in.Descriptor(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (!out.Write(buffer.data(), static_cast<size_t>(n))) {
            return false;
        }
    }
}

// Renames without replacing an existing file; where the file system cannot promise that, the
// check before the rename is the best left.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Any other error, EEXIST included, is returned as it is. Only EINVAL and ENOSYS lead to the
    // check-then-rename fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (PathExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::filesystem::path CopyFolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The bytes go to a file without a name in the destination's folder, which is linked in under
// its name only when whole: nothing is left behind whatever happens. Nothing when the file
// system has no unnamed files.
std::optional<CopyStatus> CopyThroughUnnamedFile(const File& in,
                                                 const std::filesystem::path& destination,
                                                 bool syncData) {
    File out = File::CreateUnnamedIn(CopyFolderOf(destination));
    if (!out.IsOpen()) {
        // ENOENT means the destination's folder itself is missing.
        if (errno == ENOENT) {
            return CopyStatus::kFolderMissing;
        }
        // These errors mean the file system offers no unnamed files, so the caller falls back to
        // the named path.
        if (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL) {
            return std::nullopt;
        }
        return CopyStatus::kWriteFailed;
    }
    if (!CopyBytes(in, out) || (syncData && !out.Sync())) {
        return CopyStatus::kWriteFailed;
    }
    // Linking never replaces an existing entry, so a destination that appears mid-copy is reported
    // rather than overwritten.
    if (out.LinkAs(destination)) {
        return CopyStatus::kCopied;
    }
    if (errno == EEXIST) {
        return CopyStatus::kDestinationExists;
    }
    // ENOENT at linking also sends the copy down the named path. Any other failure is final.
    return errno == ENOENT ? std::nullopt : std::optional(CopyStatus::kWriteFailed);
}

// The bytes go to a hidden file beside the destination, renamed into place when whole.
CopyStatus CopyThroughNamedFile(const File& in, const std::filesystem::path& destination,
                                CopyOptions options) {
    std::filesystem::path temporary = TemporaryNameFor(destination);
    File out = File::CreateExclusive(temporary);
    // The only other writer of this fixed name is taken to be a killed run, so its file is removed
    // and creation is tried once more.
    if (!out.IsOpen() && errno == EEXIST) {
        ::unlink(temporary.c_str());  // left by a run that was killed
        out = File::CreateExclusive(temporary);
    }
    if (!out.IsOpen()) {
        return errno == ENOENT ? CopyStatus::kFolderMissing : CopyStatus::kWriteFailed;
    }
    bool ok = CopyBytes(in, out);
    if (ok && options.syncData) {
        ok = out.Sync();
    }
    out.Close();
    if (ok) {
        // With `replace` a plain rename overwrites the destination. Otherwise a destination that
        // now exists ends the copy with kDestinationExists.
        ok = options.replace ? ::rename(temporary.c_str(), destination.c_str()) == 0
                             : RenameNoReplace(temporary, destination);
        if (!ok && errno == EEXIST) {
            ::unlink(temporary.c_str());
            return CopyStatus::kDestinationExists;
        }
    }
    // Every failure after creation unlinks the ".part" file, so nothing is left behind.
    if (!ok) {
        ::unlink(temporary.c_str());
        return CopyStatus::kWriteFailed;
    }
    return CopyStatus::kCopied;
}

}  // namespace

bool PathExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

CopyStatus CopyFileSafely(const std::filesystem::path& source,
                          const std::filesystem::path& destination, CopyOptions options) {
    File in = File::OpenRead(source);
    if (!in.IsOpen()) {
        return errno == ENOENT || errno == ENOTDIR ? CopyStatus::kSourceMissing
                                                   : CopyStatus::kSourceUnreadable;
    }
    return CopyFileSafely(in, destination, options);
}

CopyStatus CopyFileSafely(const File& in, const std::filesystem::path& destination,
                          CopyOptions options) {
    struct stat st {};
    // Only a regular file is copied: a folder, FIFO or device counts as unreadable.
    if (::fstat(in.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return CopyStatus::kSourceUnreadable;
    }
    // An existing destination is reported before any byte is read.
    if (!options.replace && PathExists(destination)) {
        return CopyStatus::kDestinationExists;
    }
    ::posix_fadvise(in.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The caller may have read from this file already, so the copy starts at byte 0.
    if (::lseek(in.Descriptor(), 0, SEEK_SET) != 0) {
        return CopyStatus::kSourceUnreadable;
    }
    std::optional<CopyStatus> status;
    // Linking cannot replace a file, so the unnamed path is tried only when not replacing.
    if (!options.replace) {
        status = CopyThroughUnnamedFile(in, destination, options.syncData);
    }
    if (!status) {
        // The failed unnamed attempt may have consumed bytes, so the source is rewound before the
        // named attempt.
        if (::lseek(in.Descriptor(), 0, SEEK_SET) != 0) {
            return CopyStatus::kSourceUnreadable;
        }
        status = CopyThroughNamedFile(in, destination, options);
    }
    // Syncing the folder makes the new name itself durable, not just the bytes.
    if (*status == CopyStatus::kCopied && options.syncData) {
        SyncFolder(CopyFolderOf(destination));
    }
    return *status;
}

bool FilesHaveSameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
    File fa = File::OpenRead(a);
    File fb = File::OpenRead(b);
    // A file that cannot be opened never matches, since CompareContent treats its size as -1.
    return CompareContent(fa, fb) == ContentMatch::kSame;
}

ContentMatch CompareContent(const File& first, const File& second) {
    const int64_t size = first.IsOpen() ? first.Size() : -1;
    const int64_t other = second.IsOpen() ? second.Size() : -1;
    // A first file that is not open, or a second file shorter than the first, differs without
    // reading anything.
    if (size < 0 || other < size) {
        return ContentMatch::kDifferent;
    }
    std::vector<char> ba(kBufferSize);
    std::vector<char> bb(kBufferSize);
    // Only the first file's length is compared. A short read on either side counts as a
    // difference.
    for (int64_t at = 0; at < size;) {
        int64_t want = std::min<int64_t>(size - at, static_cast<int64_t>(kBufferSize));
        if (first.ReadAt(at, ba.data(), static_cast<size_t>(want)) != want ||
            second.ReadAt(at, bb.data(), static_cast<size_t>(want)) != want ||
            std::memcmp(ba.data(), bb.data(), static_cast<size_t>(want)) != 0) {
            return ContentMatch::kDifferent;
        }
        at += want;
    }
    // Three equal MiB against a five-MiB second file whose first three match gives kPrefix. Two
    // empty files give kSame.
    return size == other ? ContentMatch::kSame : ContentMatch::kPrefix;
}

}  // namespace orvix
