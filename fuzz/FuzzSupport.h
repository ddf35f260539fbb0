#pragma once
// Shared pieces of the fuzz targets: a private scratch folder (which also becomes the config
// folder, so a run never reads or writes the user's settings), a reader that takes the input apart
// byte by byte, and a check that aborts, so that libFuzzer and the replay runner both see a
// broken property as a crash. One target per process; not thread-safe.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace orvix::fuzz {

// Created on first use below $TMPDIR, removed at exit. Sets ORVIX_HOME to a folder inside it.
const std::filesystem::path& Scratch();

// Writes `bytes` to `path`, replacing it; aborts when the scratch folder cannot be written.
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

[[noreturn]] void Fail(const char* file, int line, const char* condition);

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next byte, 0 once the input is used up.
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Up to `n` of the next bytes.
    std::span<const uint8_t> Take(size_t n) {
        size_t k = n < size_ - pos_ ? n : size_ - pos_;
        std::span<const uint8_t> out(data_ + pos_, k);
        pos_ += k;
        return out;
    }
    std::span<const uint8_t> Rest() { return Take(size_ - pos_); }
    size_t Remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace orvix::fuzz

#define FUZZ_CHECK(condition)                                    \
    do {                                                         \
        if (!(condition)) {                                      \
            ::orvix::fuzz::Fail(__FILE__, __LINE__, #condition); \
        }                                                        \
    } while (false)
