#include "core/platform/FileFingerprint.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace orvix {
namespace {

FileFingerprint HashInPieces(const std::string& bytes, size_t piece) {
    FingerprintHasher hasher;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        hasher.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return hasher.Finish();
}

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 131 + 7);
    }
    return bytes;
}

// The loader hashes in record-sized reads, a later check in large ones: the split must not matter.
TEST(FileFingerprintTest, PiecesOfAnySizeGiveTheFileFingerprint) {
    test::TempDir dir;
    for (size_t size : {0, 1, 31, 32, 33, 100, 1000}) {
        const std::string bytes = Bytes(size);
        const auto file = dir.Write("CallLog.dat", bytes);
        const auto whole = FingerprintOf(file);
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->size, static_cast<int64_t>(size));
        for (size_t piece : {1, 7, 32, 33, 128}) {
            EXPECT_EQ(HashInPieces(bytes, piece), *whole) << size << " in pieces of " << piece;
        }
    }
}

// A log differing in any one bit, or by a zero byte appended, is not the log that was read.
TEST(FileFingerprintTest, AnyChangedBitOrAddedByteChangesIt) {
    const std::string bytes = Bytes(100);  // three stripes and a tail
    const FileFingerprint original = HashInPieces(bytes, bytes.size());
    for (size_t at : {0, 7, 31, 32, 63, 95, 96, 99}) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            EXPECT_NE(HashInPieces(changed, changed.size()).hash, original.hash)
                << "byte " << at << " bit " << bit;
        }
    }
    EXPECT_NE(HashInPieces(bytes + '\0', bytes.size() + 1), original);
    // Two equal changes in different lanes do not cancel out.
    std::string twice = bytes;
    twice[0] = static_cast<char>(twice[0] ^ 0x80);
    twice[8] = static_cast<char>(twice[8] ^ 0x80);
    EXPECT_NE(HashInPieces(twice, twice.size()).hash, original.hash);
}

TEST(FileFingerprintTest, NothingForAFileThatCannotBeRead) {
    test::TempDir dir;
    EXPECT_FALSE(FingerprintOf(dir.Path() / "missing.dat").has_value());
    EXPECT_FALSE(FingerprintOf(dir.Path()).has_value());
}

}  // namespace
}  // namespace orvix
