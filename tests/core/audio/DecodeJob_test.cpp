// The decode job the player draws with and the bench measures: one or two threads against the
// player's block-by-block decode, the GSM lead-in of the second half, its end report and Stop.
#include "core/audio/DecodeJob.h"

#include <gtest/gtest.h>

#include <mutex>

#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/PlaybackStream.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

using Blocks = std::vector<std::vector<int16_t>>;

// Reference decode: one RecordingDecoder runs through every block in order, so GSM state carries
// from block to block.
Blocks OneStreamBlocks(const RecordingFile& file) {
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

// What the job hands out, by block; `ends` counts its end reports.
struct Collected {
    Blocks blocks;
    int ends = 0;
    bool finished = false;
};

// Blocks arrive on job threads, so every write to `out` is made under the mutex. Each slot must be
// filled at most once, and Stop is called from inside the callback once stopAfterBlock arrives;
// the default -1 never matches.
Collected WithThreads(const std::shared_ptr<const RecordingFile>& file, int threads,
                      int64_t stopAfterBlock = -1) {
    Collected out;
    // The slots are sized up front and indexed by block number, so arrival order does not matter.
    out.blocks.resize(static_cast<size_t>(file->BlockCount()));
    std::mutex mutex;
    DecodeJob job;
    EXPECT_TRUE(job.Start(
        file, threads,
        [&](int64_t block, const int16_t* samples, int count) {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(out.blocks[static_cast<size_t>(block)].empty()) << "twice: " << block;
            out.blocks[static_cast<size_t>(block)].assign(samples, samples + count);
            if (block == stopAfterBlock) {
                job.Stop();
            }
        },
        [&](bool finished) {
            std::lock_guard lock(mutex);
            ++out.ends;
            out.finished = finished;
        }));
    // Join must come before returning, since both callbacks capture locals of this frame by
    // reference.
    job.Join();
    EXPECT_FALSE(job.IsRunning());
    return out;
}

class DecodeJobTest : public ::testing::Test {
protected:
    std::shared_ptr<const RecordingFile> Open(const std::string& bytes) {
        auto file = std::make_shared<RecordingFile>();
        EXPECT_EQ(file->Open(dir_.Write("r.xtr", bytes).string()), RecordingFile::OpenResult::kOk);
        return file;
    }
    // 20 seconds of sweep; the GSM file of it has 20 blocks.
    std::vector<int16_t> pcm_ = test::Sweep(200, 3400, 20 * 8000);
    test::TempDir dir_;
};

TEST_F(DecodeJobTest, BlockCodingsComeOutTheSameOnTwoThreads) {
    for (const auto& bytes :
         {test::MakeXtr(test::EncodeImaAdpcm(pcm_), 17), test::MakeXtr(test::EncodeMuLaw(pcm_), 7),
          test::MakeXtr(test::EncodeALaw(pcm_), 6)}) {
        auto file = Open(bytes);
        Blocks expected = OneStreamBlocks(*file);
        for (int threads : {1, 2}) {
            Collected got = WithThreads(file, threads);
            EXPECT_EQ(got.blocks, expected) << threads;
            EXPECT_EQ(got.ends, 1) << threads;
            EXPECT_TRUE(got.finished) << threads;
        }
    }
}

TEST_F(DecodeJobTest, GsmSecondHalfJoinsTheStream) {
    auto file = Open(test::MakeXtr(test::EncodeGsmFrames(pcm_), 49));
    // With 20 blocks, the second thread's half begins at block 10.
    ASSERT_EQ(file->BlockCount(), 20);
    Blocks expected = OneStreamBlocks(*file);
    EXPECT_EQ(WithThreads(file, 1).blocks, expected);
    Blocks two = WithThreads(file, 2).blocks;
    // The second half is what the player plays when a run starts there.
    PlaybackStream fromTheMiddle(*file);
    int16_t samples[kMaxBlockSamples];
    for (size_t b = 0; b < expected.size(); ++b) {
        ASSERT_EQ(two[b].size(), expected[b].size()) << b;
        // The first half matches exactly. The second half starts from a fresh decoder, so it need
        // only be above 30 dB SNR, but it must equal what PlaybackStream decodes for that block.
        if (b < 10) {
            EXPECT_EQ(two[b], expected[b]) << b;
        } else {
            EXPECT_GT(test::SnrDb(expected[b], two[b]), 30.0) << b;
            const int n = fromTheMiddle.Decode(static_cast<int64_t>(b), samples);
            EXPECT_EQ(two[b], std::vector<int16_t>(samples, samples + n)) << b;
        }
    }
}

TEST_F(DecodeJobTest, StopEndsEachThreadAfterItsBlock) {
    auto file = Open(test::MakeXtr(test::EncodeMuLaw(pcm_), 7));
    // Stopping after block 3 with one thread delivers blocks 0 to 3 and no more. The end is
    // reported once, with finished false.
    Collected got = WithThreads(file, 1, 3);
    EXPECT_EQ(got.ends, 1);
    EXPECT_FALSE(got.finished);
    for (size_t b = 0; b < got.blocks.size(); ++b) {
        EXPECT_EQ(got.blocks[b].empty(), b > 3) << b;
    }
    // With two threads the second half stops as well, wherever it is.
    got = WithThreads(file, 2, 2);
    EXPECT_EQ(got.ends, 1);
    EXPECT_FALSE(got.finished);
    // Stopping at block 2 halts the first thread before block 3.
    EXPECT_TRUE(got.blocks[3].empty());
}

// A 300-block GSM recording outlives the scope, so the job is destroyed mid-run and must join its
// threads. WaitFor(0) returns false while it runs.
TEST_F(DecodeJobTest, DestroyedWhileRunningJoinsItsThreads) {
    auto file = Open(test::MakeXtr(test::EncodeGsmFrames(test::Sweep(200, 3400, 300 * 8000)), 49));
    std::atomic<int64_t> seen{0};
    {
        DecodeJob job;
        ASSERT_TRUE(job.Start(file, 2, [&](int64_t, const int16_t*, int) { ++seen; }));
        EXPECT_TRUE(job.IsRunning());
        EXPECT_FALSE(job.WaitFor(std::chrono::milliseconds(0)));
    }
    const int64_t atTheEnd = seen;
    // Fewer than 300 blocks shows the run was cut short, not finished.
    EXPECT_LT(atTheEnd, 300);
    EXPECT_EQ(seen, atTheEnd) << "no block after the job is gone";
}

}  // namespace
}  // namespace orvix
