/*
 * Computes a streaming 64-bit fingerprint of a byte sequence together with its length.
 * FingerprintHasher mixes input into four lanes, one 8-byte word each per stripe, and buffers a
 * partial stripe in pending_ across calls, so input split into any pieces hashes the same as one
 * call. Finish folds the lanes, the length and the leftover bytes, then avalanches. FingerprintOf
 * feeds a whole file through it in 1 MiB reads.
 */
#include "core/platform/FileFingerprint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/platform/File.h"

namespace orvix {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

// `bits` must lie between 1 and 63; every caller passes a constant in that range.
uint64_t RotateLeft(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

// Built from the highest address down, so the value is the same on any host byte order and needs
// no alignment.
uint64_t LoadLittleEndian(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Every bit of the word reaches every bit of the lane within a few rounds.
uint64_t Round(uint64_t lane, uint64_t word) {
    return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

uint64_t Avalanche(uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

}  // namespace

// 0 - kPrime1 wraps modulo 2^64, as unsigned arithmetic does.
FingerprintHasher::FingerprintHasher() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void FingerprintHasher::AddStripe(const unsigned char* stripe) {
    for (size_t lane = 0; lane < lanes_.size(); ++lane) {
        lanes_[lane] = Round(lanes_[lane], LoadLittleEndian(stripe + lane * 8));
    }
}

// Pending bytes are topped up first; if they still fall short of a stripe, everything stays
// buffered. Whole stripes are then hashed straight from the input, and only the tail is copied.
void FingerprintHasher::Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_ += static_cast<int64_t>(size);
    if (pendingSize_ > 0) {
        const size_t take = std::min(size, kStripe - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        if (pendingSize_ < kStripe) {
            return;
        }
        AddStripe(pending_.data());
        pendingSize_ = 0;
    }
    for (; size >= kStripe; bytes += kStripe, size -= kStripe) {
        AddStripe(bytes);
    }
    std::memcpy(pending_.data(), bytes, size);
    pendingSize_ = size;
}

// Being const, Finish leaves the state untouched, so a prefix can be fingerprinted and hashing
// continued.
FileFingerprint FingerprintHasher::Finish() const {
    uint64_t h = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) +
                 RotateLeft(lanes_[3], 18);
    h ^= static_cast<uint64_t>(size_) * kPrime3;
    // The last bytes short of a stripe, one by one.
    for (size_t i = 0; i < pendingSize_; ++i) {
        h = RotateLeft(h ^ (pending_[i] * kPrime3), 11) * kPrime1;
    }
    return FileFingerprint{size_, Avalanche(h)};
}

std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& path) {
    return FingerprintOf(File::OpenRead(path));
}

// ReadAt reads by offset, so the file position is untouched; reading stops at the first zero-byte
// read, and a read error gives nullopt.
std::optional<FileFingerprint> FingerprintOf(const File& file) {
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    FingerprintHasher hasher;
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
        hasher.Add(buffer.data(), static_cast<size_t>(n));
        at += n;
    }
    return hasher.Finish();
}

}  // namespace orvix
