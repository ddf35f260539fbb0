#pragma once
// Small RAII file helpers over POSIX descriptors, for byte-exact record files and recordings.
// A File is used by one thread at a time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File OpenRead(const std::filesystem::path& path);
    static File OpenReadWrite(const std::filesystem::path& path);  // existing file only
    static File OpenAppendCreate(
        const std::filesystem::path& path);                 // read-write, created if missing
    static File Create(const std::filesystem::path& path);  // truncates
    // A new file only: fails when `path` exists (temporary files of atomic writes).
    static File CreateExclusive(const std::filesystem::path& path, unsigned mode = 0644);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int64_t Size() const;  // -1 on failure

    // Reads up to buffer.size() bytes at `offset`; returns the count read (short at end), -1 on
    // error.
    int64_t ReadAt(int64_t offset, std::span<std::byte> buffer) const;
    int64_t ReadAt(int64_t offset, void* data, size_t size) const;
    // Writes every byte at `offset`; false on any failure.
    bool WriteAt(int64_t offset, const void* data, size_t size);
    bool Truncate(int64_t size);
    bool Sync();
    void Close();

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Whole-file helpers. ReadWholeFile returns false when the file cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);
// Writes to a temporary name in the same folder, flushes it and renames it over `path`, so the
// old file stays whole when anything fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::filesystem::path& path);

}  // namespace orvix
