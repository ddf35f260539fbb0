/*
 * Wraps POSIX descriptors in a move-only File whose opens all pass through OpenFd, which adds
 * close-on-exec and retries on EINTR. Opens for writing look up the FaultTable by path once, at
 * open, and keep the fault they find inside the File; ScopedFileFault adds and removes table
 * entries. Every write first asks Allowed how many bytes the fault lets through, then counts them
 * in written_, so a test can fill a folder's disk at an exact byte. Reads never carry a fault, and
 * the whole-file helpers build on these opens and on PendingReplacement.
 */
#include "core/platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "core/platform/PendingReplacement.h"

namespace orvix {

namespace {

// Only EINTR is retried; any other failure returns -1 with errno left for the caller. The mode
// matters only when flags create a file.
int OpenFd(const std::filesystem::path& path, int flags, mode_t mode = 0644) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The faults tests have injected, by folder.
class FaultTable {
public:
    static FaultTable& Instance() {
        static FaultTable table;
        return table;
    }

    // Example: "store/" made absolute is "/cwd/store/", which has no filename, so "/cwd/store" is
    // stored. Ids only grow, so removing one scope never drops another's entry for the same
    // folder.
    uint64_t Add(const std::filesystem::path& folder, FileFault fault) {
        std::lock_guard lock(mutex_);
        std::filesystem::path absolute = Absolute(folder);
        if (!absolute.has_filename()) {
            absolute = absolute.parent_path();  // "store/" is "store"
        }
        entries_.push_back({++lastId_, absolute, fault});
        any_ = true;
        return lastId_;
    }

    void Remove(uint64_t id) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
        any_ = !entries_.empty();
    }

    // any_ is read without the lock as a fast path, and Absolute touches no member, so it runs
    // before the lock is taken. Entries are scanned in the order added, so the oldest fault
    // covering a path wins.
    std::optional<FileFault> For(const std::filesystem::path& path) const {
        if (!any_) {
            return std::nullopt;  // the program's own runs never get past here
        }
        const std::filesystem::path file = Absolute(path);
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_) {
            // Paths are compared element by element: "/a/store" covers "/a/store" and
            // "/a/store/x.rec" but not "/a/storeroom/x.rec", because "store" and "storeroom" are
            // different elements.
            if (std::mismatch(entry.folder.begin(), entry.folder.end(), file.begin(), file.end())
                    .first == entry.folder.end()) {
                return entry.fault;
            }
        }
        return std::nullopt;
    }

private:
    struct Entry {
        uint64_t id;
        std::filesystem::path folder;
        FileFault fault;
    };

    // When absolute fails, the path as given is used. lexically_normal folds "." and ".." without
    // touching the disk, so links are never resolved and a path reaching the folder through a link
    // does not match.
    static std::filesystem::path Absolute(const std::filesystem::path& path) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        return (ec ? path : absolute).lexically_normal();
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t lastId_ = 0;
    std::atomic<bool> any_{false};
};

}  // namespace

ScopedFileFault::ScopedFileFault(const std::filesystem::path& folder, FileFault fault)
    : id_(FaultTable::Instance().Add(folder, fault)) {}

ScopedFileFault::~ScopedFileFault() {
    FaultTable::Instance().Remove(id_);
}

File::~File() {
    Close();
}

// The source is left closed, with no fault and a zero count, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_), fault_(other.fault_), written_(other.written_) {
    other.fd_ = -1;
    other.fault_.reset();
    other.written_ = 0;
}

// Without the self-check, Close would shut the very descriptor about to be taken over.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        fault_ = other.fault_;
        written_ = other.written_;
        other.fd_ = -1;
        other.fault_.reset();
        other.written_ = 0;
    }
    return *this;
}

File File::OpenForWriting(const std::filesystem::path& path, int flags, unsigned mode) {
    const int fd = OpenFd(path, flags, static_cast<mode_t>(mode));
    // The fault is looked up only for a descriptor that opened, and only here, so the File keeps
    // it for the rest of its life.
    return File(fd, fd >= 0 ? FaultTable::Instance().For(path) : std::nullopt);
}

File File::OpenRead(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO or a device named like a recording or a call log is refused at
    // once instead of waiting for a writer that never comes.
    const int fd = OpenFd(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return File(fd, std::nullopt);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // errno is set after close, which could otherwise overwrite it.
        errno = EINVAL;
        return File(-1, std::nullopt);
    }
    // Once the file is known to be regular, blocking mode is restored; a failing fcntl is ignored
    // and leaves the descriptor open.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return File(fd, std::nullopt);
}

File File::OpenReadWrite(const std::filesystem::path& path) {
    // Without O_CREAT a missing file fails, with open's errno. O_NOFOLLOW makes a link at the name
    // fail with ELOOP.
    File file = OpenForWriting(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (file.IsOpen() && (::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        file.Close();
        errno = EINVAL;
        // The returned File is closed, so IsOpen tells the caller it failed.
        return file;
    }
    if (file.IsOpen()) {
        const int flags = ::fcntl(file.fd_, F_GETFL);
        if (flags >= 0) {
            ::fcntl(file.fd_, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    return file;
}

File File::AdoptForWriting(int fd, const std::filesystem::path& path) {
    return File(fd, fd >= 0 ? FaultTable::Instance().For(path) : std::nullopt);
}

File File::OpenAppendCreate(const std::filesystem::path& path) {
    // Unlike OpenRegularForWriting, this follows links and checks no file type.
    return OpenForWriting(path, O_RDWR | O_CREAT, 0644);
}

File File::OpenRegularForWriting(const std::filesystem::path& path) {
    // The same checks as OpenReadWrite, except that a missing file is created.
    File file = OpenForWriting(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (file.IsOpen() && (::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        file.Close();
        errno = EINVAL;
        return file;
    }
    const int flags = file.IsOpen() ? ::fcntl(file.fd_, F_GETFL) : -1;
    if (flags >= 0) {
        ::fcntl(file.fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    return file;
}

File File::Create(const std::filesystem::path& path) {
    return OpenForWriting(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
}

File File::CreateExclusive(const std::filesystem::path& path, unsigned mode) {
    // With O_CREAT and O_EXCL a link already at `path` also fails, so nothing is written through
    // it.
    return OpenForWriting(path, O_RDWR | O_CREAT | O_EXCL, mode);
}

File File::CreateUnnamedIn(const std::filesystem::path& folder, unsigned mode) {
    // The folder stands for the file's path: it is where the file will be linked in.
    return OpenForWriting(folder, O_TMPFILE | O_RDWR, mode);
}

int64_t File::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        return -1;
    }
    return st.st_size;
}

int64_t File::ReadAt(int64_t offset, std::span<std::byte> buffer) const {
    return ReadAt(offset, buffer.data(), buffer.size());
}

// pread may return fewer bytes than asked, hence the loop; a zero return means the end of the
// file, so a count below `size` means the end was reached. An error after a partial read returns
// -1 and the partial count is lost.
int64_t File::ReadAt(int64_t offset, void* data, size_t size) const {
    if (fd_ < 0 || offset < 0) {
        return -1;
    }
    auto* out = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

size_t File::Allowed(size_t size) const {
    if (!fault_ || fault_->failAfterBytes < 0) {
        return size;
    }
    // Example: failAfterBytes 100, written_ 90 and size 30 give room 10, so 10 bytes pass; once
    // written_ reaches 100, room is 0 and no byte passes.
    const int64_t room = std::max<int64_t>(0, fault_->failAfterBytes - written_);
    return static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(size)));
}

bool File::WriteAt(int64_t offset, const void* data, size_t size) {
    if (fd_ < 0 || offset < 0) {
        return false;
    }
    const size_t allowed = Allowed(size);
    const bool written = WriteAllAt(offset, static_cast<const char*>(data), allowed);
    written_ += static_cast<int64_t>(allowed);
    // The allowed bytes really reach the file before ENOSPC is reported, as a disk filling
    // mid-write behaves.
    if (written && allowed < size) {
        errno = ENOSPC;
        return false;
    }
    return written;
}

bool File::Write(const void* data, size_t size) {
    if (fd_ < 0) {
        return false;
    }
    const size_t allowed = Allowed(size);
    const auto* in = static_cast<const char*>(data);
    for (size_t done = 0; done < allowed;) {
        ssize_t n = ::write(fd_, in + done, allowed - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return is a failure too, so a write that makes no progress cannot loop forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
        written_ += n;
    }
    if (allowed < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

int64_t File::CopyFrom(const File& source, size_t size) {
    const size_t allowed = Allowed(size);
    // With the limit reached, ENOSPC is reported without a system call. Otherwise the copy is
    // capped at the allowed count, and a short count is not an error: the next call meets ENOSPC.
    if (allowed == 0 && size > 0) {
        errno = ENOSPC;
        return -1;
    }
    ssize_t n = ::copy_file_range(source.fd_, nullptr, fd_, nullptr, allowed, 0);
    if (n > 0) {
        written_ += n;
    }
    return n;
}

bool File::WriteAllAt(int64_t offset, const char* in, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Linking the /proc/self/fd name with AT_SYMLINK_FOLLOW gives a name to the open file itself;
// linkat never replaces an existing name.
bool File::LinkAs(const std::filesystem::path& path) const {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    return fd_ >= 0 && ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool File::Truncate(int64_t size) {
    return fd_ >= 0 && ::ftruncate(fd_, size) == 0;
}

bool File::Sync() {
    // An injected failSync reports EIO without flushing anything.
    if (fd_ >= 0 && fault_ && fault_->failSync) {
        errno = EIO;
        return false;
    }
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

// Errors from close are ignored; fd_ is reset, so a second call does nothing.
void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    File f = File::OpenRead(path);
    if (!f.IsOpen()) {
        return false;
    }
    int64_t size = f.Size();
    if (size < 0) {
        return false;
    }
    // The buffer is sized from fstat and then cut to what was read, so a file that shrank yields a
    // shorter string, while bytes added after fstat are not read.
    out.resize(static_cast<size_t>(size));
    int64_t n = f.ReadAt(0, out.data(), out.size());
    if (n < 0) {
        return false;
    }
    out.resize(static_cast<size_t>(n));
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    mode_t mode = 0644;
    struct stat st {};
    // stat follows links, so the mode kept is that of the file the name leads to.
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    }
    PendingReplacement file = PendingReplacement::Create(path, mode);
    // The bytes are flushed before PutInPlace, so the name is moved only to data already on disk;
    // any failed step leaves the old file in place.
    return file.IsOpen() && file.Out().WriteAt(0, bytes.data(), bytes.size()) &&
           file.Out().Sync() && file.PutInPlace();
}

bool SyncFileSystemOf(const std::filesystem::path& folder) {
    // An injected failSync on the folder reports EIO before the disk is touched.
    auto fault = FaultTable::Instance().For(folder);
    if (fault && fault->failSync) {
        errno = EIO;
        return false;
    }
    const int fd = OpenFd(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::syncfs(fd) == 0;
    ::close(fd);
    return flushed;
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Device and inode are compared, so every hard link of the open file matches; a missing or
// dangling path gives false.
bool IsSameFile(const File& file, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    return file.IsOpen() && ::fstat(file.Descriptor(), &open) == 0 &&
           ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace orvix
