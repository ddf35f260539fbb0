// Decoding a whole recording on one or two threads, against the player's block-by-block decode.
#include "core/audio/DecodeAllBlocks.h"

#include <gtest/gtest.h>

#include <mutex>

#include "core/audio/PlaybackBlockDecoder.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

using Blocks = std::vector<std::vector<int16_t>>;

Blocks OneStream(const RecordingFile& file) {
    RecordingDecoder gsm;
    Blocks out;
    int16_t samples[kMaxBlockSamples];
    for (int64_t b = 0; b < file.BlockCount(); ++b) {
        int n = 0;
        const uint8_t* data = file.BlockData(b, n);
        int count = DecodePlaybackBlock(file.Layout().formatTag, data, n, gsm, samples);
        out.emplace_back(samples, samples + count);
    }
    return out;
}

Blocks WithThreads(const RecordingFile& file, int threads, const std::atomic<bool>* stop = nullptr,
                   int64_t* decoded = nullptr) {
    Blocks out(static_cast<size_t>(file.BlockCount()));
    std::mutex mutex;
    RecordingDecoder gsm;
    int64_t n = DecodeAllBlocks(
        file, gsm, threads,
        [&](int64_t block, const int16_t* samples, int count) {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(out[static_cast<size_t>(block)].empty()) << "block twice: " << block;
            out[static_cast<size_t>(block)].assign(samples, samples + count);
        },
        stop);
    if (decoded != nullptr) {
        *decoded = n;
    }
    return out;
}

class DecodeAllBlocksTest : public ::testing::Test {
protected:
    RecordingFile Open(const std::string& bytes) {
        RecordingFile file;
        EXPECT_EQ(file.Open(dir_.Write("r.xtr", bytes).string()), RecordingFile::OpenResult::kOk);
        return file;
    }
    std::vector<int16_t> pcm_ = test::Sweep(200, 3400, 20 * 8000);
    test::TempDir dir_;
};

TEST_F(DecodeAllBlocksTest, BlockCodingsComeOutTheSameOnTwoThreads) {
    for (const auto& bytes :
         {test::MakeXtr(test::EncodeImaAdpcm(pcm_), 17), test::MakeXtr(test::EncodeMuLaw(pcm_), 7),
          test::MakeXtr(test::EncodeALaw(pcm_), 6)}) {
        RecordingFile file = Open(bytes);
        Blocks expected = OneStream(file);
        EXPECT_EQ(WithThreads(file, 1), expected);
        EXPECT_EQ(WithThreads(file, 2), expected);
    }
}

TEST_F(DecodeAllBlocksTest, GsmSecondHalfJoinsTheStream) {
    RecordingFile file = Open(test::MakeXtr(test::EncodeGsmFrames(pcm_), 49));
    ASSERT_EQ(file.BlockCount(), 20);
    Blocks expected = OneStream(file);
    EXPECT_EQ(WithThreads(file, 1), expected);
    Blocks two = WithThreads(file, 2);
    for (size_t b = 0; b < expected.size(); ++b) {
        ASSERT_EQ(two[b].size(), expected[b].size()) << b;
        if (b < 10) {
            EXPECT_EQ(two[b], expected[b]) << b;
        } else {
            EXPECT_GT(test::SnrDb(expected[b], two[b]), 30.0) << b;
        }
    }
}

TEST_F(DecodeAllBlocksTest, StopsBetweenBlocks) {
    RecordingFile file = Open(test::MakeXtr(test::EncodeMuLaw(pcm_), 7));
    std::atomic<bool> stop{true};
    int64_t decoded = -1;
    Blocks none = WithThreads(file, 2, &stop, &decoded);
    EXPECT_EQ(decoded, 0);
}

}  // namespace
}  // namespace orvix
