#pragma once
// Small RAII file helpers over POSIX descriptors, for byte-exact record files and recordings.
// A File is used by one thread at a time; ScopedFileFault may be used from any thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

// A fault a test injects into the files written below one folder, as a full disk or a failing
// flush shows itself there.
struct FileFault {
    int64_t failAfterBytes = -1;  // each file takes this many bytes; later writes fail (ENOSPC)
    bool failSync = false;        // Sync fails (EIO)
};

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // A regular file only: a FIFO, a device or a folder is refused at once, never waited on.
    static File OpenRead(const std::filesystem::path& path);
    // An existing regular file, to be changed in place: a symbolic link at its name is refused
    // (ELOOP), never written through, and so is a FIFO, device or folder (EINVAL).
    static File OpenReadWrite(const std::filesystem::path& path);
    static File OpenAppendCreate(
        const std::filesystem::path& path);                 // read-write, created if missing
    static File Create(const std::filesystem::path& path);  // truncates
    // Read-write, created if missing, but never through a symbolic link and only a regular file
    // (a FIFO or device is refused at once): record logs that are appended to.
    static File OpenRegularForWriting(const std::filesystem::path& path);
    // A new file only: fails when `path` exists (temporary files of atomic writes).
    static File CreateExclusive(const std::filesystem::path& path, unsigned mode = 0644);
    // A file without a name in `folder` (O_TMPFILE), to be linked in once whole. errno tells why
    // it failed: EISDIR, EOPNOTSUPP or EINVAL when the file system has no such files.
    static File CreateUnnamedIn(const std::filesystem::path& folder, unsigned mode = 0644);
    // Takes over an open descriptor (read side; no injected fault).
    static File Adopt(int fd) { return File(fd, std::nullopt); }
    // Takes over a descriptor opened for writing the file at `path`, with the fault a test may
    // have injected there.
    static File AdoptForWriting(int fd, const std::filesystem::path& path);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int64_t Size() const;  // -1 on failure

    // Reads up to buffer.size() bytes at `offset`; returns the count read (short at end), -1 on
    // error.
    int64_t ReadAt(int64_t offset, std::span<std::byte> buffer) const;
    int64_t ReadAt(int64_t offset, void* data, size_t size) const;
    // Writes every byte at `offset`; false on any failure.
    bool WriteAt(int64_t offset, const void* data, size_t size);
    // Writes every byte at the file position and moves it on; false on any failure.
    bool Write(const void* data, size_t size);
    // Copies up to `size` bytes from `source`'s file position to this file's, inside the kernel
    // (copy_file_range); the count copied, 0 at the source's end, -1 with errno on failure.
    int64_t CopyFrom(const File& source, size_t size);
    // Gives a file made by CreateUnnamedIn the name `path` (never replacing anything there); false
    // with errno (EEXIST when the name is taken).
    bool LinkAs(const std::filesystem::path& path) const;
    bool Truncate(int64_t size);
    bool Sync();
    void Close();

private:
    File(int fd, std::optional<FileFault> fault) : fd_(fd), fault_(fault) {}
    static File OpenForWriting(const std::filesystem::path& path, int flags, unsigned mode);
    // Of `size` bytes to write, how many the injected fault lets through.
    size_t Allowed(size_t size) const;
    bool WriteAllAt(int64_t offset, const char* data, size_t size);

    int fd_ = -1;
    std::optional<FileFault> fault_;
    int64_t written_ = 0;  // bytes written through this handle, counted against the fault
};

// While alive, files opened for writing at or below `folder` (paths compared as given, made
// absolute) carry `fault`; files opened before keep what they had. For tests: a fault per folder
// leaves the rest of the process, and other threads, untouched.
class ScopedFileFault {
public:
    ScopedFileFault(const std::filesystem::path& folder, FileFault fault);
    ~ScopedFileFault();
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;

private:
    uint64_t id_;
};

// Whole-file helpers. ReadWholeFile returns false when the file cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);
// Writes to a temporary name in the same folder, flushes it and renames it over `path`, so the
// old file stays whole when anything fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Flushes every file and folder entry of the file system holding `folder` to the disk (syncfs):
// one call makes a whole run's copies durable. False when the disk reports a failure.
bool SyncFileSystemOf(const std::filesystem::path& folder);

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::filesystem::path& path);

// True when `path` (links followed) names the very file `file` has open, under any of its names.
bool IsSameFile(const File& file, const std::filesystem::path& path);

}  // namespace orvix
