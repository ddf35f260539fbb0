#include "core/platform/FileFingerprint.h"

#include <vector>

#include "core/platform/File.h"

namespace orvix {

std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& path) {
    return FingerprintOf(File::OpenRead(path));
}

std::optional<FileFingerprint> FingerprintOf(const File& file) {
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    // FNV-1a over the bytes: a changed or appended record changes it.
    uint64_t hash = 14695981039346656037ULL;
    std::vector<unsigned char> buffer(1 << 20);
    int64_t at = 0;
    for (;;) {
        const int64_t n = file.ReadAt(at, buffer.data(), buffer.size());
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        for (int64_t i = 0; i < n; ++i) {
            hash = (hash ^ buffer[static_cast<size_t>(i)]) * 1099511628211ULL;
        }
        at += n;
    }
    return FileFingerprint{at, hash};
}

}  // namespace orvix
