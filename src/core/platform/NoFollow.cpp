#include "core/platform/NoFollow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace orvix {

namespace {

namespace fs = std::filesystem;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

int OpenAt(int dir, const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
        // A link must never read as a missing file: that would pass for "no recording".
        struct stat st {};
        const bool link =
            ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : ENOTDIR;
    }
    return fd;
}

// The parts of `path` below `root`; nothing when it does not lie strictly below it.
std::optional<std::vector<std::string>> PartsBelow(const fs::path& root, const fs::path& path) {
    const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    std::vector<std::string> parts;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == ".." || part.is_absolute()) {
            return std::nullopt;
        }
        parts.push_back(name);
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    return parts;
}

// The folder holding the last part, opened without links; -1 with errno on failure.
int OpenParent(const fs::path& root, const std::vector<std::string>& parts) {
    Descriptor dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; dir.Get() >= 0 && i + 1 < parts.size(); ++i) {
        dir.Reset(OpenAt(dir.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY));
    }
    return dir.Release();
}

// The folder holding `path`'s last part (put into `name`), opened without links; -1 with errno.
int OpenParentOf(const fs::path& root, const fs::path& path, std::string& name) {
    auto parts = PartsBelow(root, path);
    if (!parts) {
        errno = EINVAL;
        return -1;
    }
    name = parts->back();
    return OpenParent(root, *parts);
}

// `name` in `dir` as a regular file, not through a link; non-blocking while it is checked, so a
// FIFO is refused rather than waited on. -1 with errno (EINVAL: not a regular file).
int OpenRegularAt(int dir, const std::string& name, int flags) {
    int raw = -1;
    do {
        raw = ::openat(dir, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) {
        return -1;  // ELOOP for a link
    }
    Descriptor fd(raw);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status >= 0) {
        ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK);
    }
    return fd.Release();
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const File& file) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

File OpenReadNoFollow(const fs::path& root, const fs::path& path) {
    std::string name;
    Descriptor parent(OpenParentOf(root, path, name));
    return parent.Get() < 0 ? File() : File::Adopt(OpenRegularAt(parent.Get(), name, O_RDONLY));
}

File OpenWriteNoFollow(const fs::path& root, const fs::path& path, bool create) {
    std::string name;
    Descriptor parent(OpenParentOf(root, path, name));
    if (parent.Get() < 0) {
        return File();
    }
    // Refused before it is opened: opening a device for writing may already act on it.
    struct stat before {};
    if (::fstatat(parent.Get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(before.st_mode)) {
        errno = S_ISLNK(before.st_mode) ? ELOOP : EINVAL;
        return File();
    }
    const int fd = OpenRegularAt(parent.Get(), name, O_RDWR | (create ? O_CREAT : 0));
    return fd < 0 ? File() : File::AdoptForWriting(fd, path);
}

bool RemoveNoFollow(const fs::path& root, const fs::path& path, const FileIdentity& expected) {
    std::string last;
    Descriptor parent(OpenParentOf(root, path, last));
    if (parent.Get() < 0) {
        return false;
    }
    struct stat st {};
    const char* name = last.c_str();
    if (::fstatat(parent.Get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (FileIdentity{st.st_dev, st.st_ino} != expected) {
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(parent.Get(), name, 0) == 0;
}

}  // namespace orvix
