#include "core/platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace orvix {

namespace {

int OpenFd(const std::filesystem::path& path, int flags, mode_t mode = 0644) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File File::OpenRead(const std::filesystem::path& path) {
    return File(OpenFd(path, O_RDONLY));
}

File File::OpenReadWrite(const std::filesystem::path& path) {
    return File(OpenFd(path, O_RDWR));
}

File File::OpenAppendCreate(const std::filesystem::path& path) {
    return File(OpenFd(path, O_RDWR | O_CREAT));
}

File File::Create(const std::filesystem::path& path) {
    return File(OpenFd(path, O_RDWR | O_CREAT | O_TRUNC));
}

File File::CreateExclusive(const std::filesystem::path& path, unsigned mode) {
    return File(OpenFd(path, O_RDWR | O_CREAT | O_EXCL, static_cast<mode_t>(mode)));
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

bool File::WriteAt(int64_t offset, const void* data, size_t size) {
    if (fd_ < 0 || offset < 0) {
        return false;
    }
    const auto* in = static_cast<const char*>(data);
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

bool File::Truncate(int64_t size) {
    return fd_ >= 0 && ::ftruncate(fd_, size) == 0;
}

bool File::Sync() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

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
    out.resize(static_cast<size_t>(size));
    int64_t n = f.ReadAt(0, out.data(), out.size());
    if (n < 0) {
        return false;
    }
    out.resize(static_cast<size_t>(n));
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::random_device rd;
    auto temp = path;
    temp += ".tmp-" + std::to_string(rd() & 0xFFFFFF);
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    }
    {
        File f = File::CreateExclusive(temp, mode);
        if (!f.IsOpen()) {
            return false;
        }
        if (!f.WriteAt(0, bytes.data(), bytes.size()) || !f.Sync()) {
            f.Close();
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace orvix
