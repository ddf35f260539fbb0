#include "core/backup/CallLogCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/platform/CrashPoint.h"

namespace orvix {

namespace {

// Under the card lock only one run writes it; one left by a run that ended half-way is removed.
constexpr const char* kTemporaryName = "CallLog_BK.dat.tmp";
constexpr size_t kChunk = size_t{1} << 20;

class FolderDescriptor {
public:
    explicit FolderDescriptor(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

bool CopyBytes(const File& from, File& to) {
    const int64_t size = from.Size();
    if (size < 0) {
        return false;
    }
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(size, kChunk)));
    for (int64_t at = 0; at < size;) {
        const auto want = static_cast<size_t>(std::min<int64_t>(size - at, kChunk));
        const int64_t got = from.ReadAt(at, buffer.data(), want);
        if (got <= 0 || !to.Write(buffer.data(), static_cast<size_t>(got))) {
            return false;
        }
        at += got;
    }
    return to.Sync();
}

}  // namespace

bool CopyCallLogBeside(const File& log, const std::filesystem::path& cardRoot) {
    const FolderDescriptor root(cardRoot);
    if (root.Get() < 0 || !log.IsOpen()) {
        return false;
    }
    ::unlinkat(root.Get(), kTemporaryName, 0);
    const int fd = ::openat(root.Get(), kTemporaryName,
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    File copy = File::AdoptForWriting(fd, cardRoot / kTemporaryName);
    if (!copy.IsOpen()) {
        return false;
    }
    const bool whole = CopyBytes(log, copy);
    copy.Close();
    if (!whole || ::renameat(root.Get(), kTemporaryName, root.Get(), kCallLogCopyName) != 0) {
        ::unlinkat(root.Get(), kTemporaryName, 0);
        return false;
    }
    ::fsync(root.Get());  // the rename itself, on file systems that need it
    CrashPoint("call log copy made");
    return true;
}

}  // namespace orvix
