/*
 * Makes stub recording files of a given size, zero apart from a few header values, and writes byte
 * strings to disk, creating folders as needed.
 */
#include "support/store/RecordingStub.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace orvix::test {

namespace {

void Put32(std::string& bytes, size_t at, int32_t value) {
    // Writes little-endian. A value that would run past the end is left out, so short stubs keep
    // their given size.
    if (bytes.size() >= at + 4) {
        auto u = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        }
    }
}

}  // namespace

std::string WavStubBytes(size_t size) {
    std::string bytes(size, '\0');
    // Only "RIFF" is written, cut to the size for stubs under 4 bytes.
    std::memcpy(bytes.data(), "RIFF", std::min<size_t>(4, size));
    return bytes;
}

std::string XtrStubBytes(size_t size, int32_t headerLength, int32_t formatTag,
                         const std::string& text) {
    std::string bytes(size, '\0');
    Put32(bytes, 4, headerLength);
    Put32(bytes, 8, formatTag);
    if (size > 144) {
        // The text goes at 144, cut to 1024 bytes and to the space left, so size 200 takes at most
        // 56 bytes.
        std::copy_n(text.begin(), std::min({text.size(), size_t{1024}, size - 144}),
                    bytes.begin() + 144);
    }
    return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Parent folders are created first, and trunc replaces any existing file.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvix::test
