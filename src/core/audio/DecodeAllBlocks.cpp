/*
 * Decodes the blocks either in one pass or split at the middle. With the split, a second thread's
 * decoder first decodes the kWarmUpBlocks blocks before the middle and discards them, then decodes
 * the rest. If that thread cannot be created, the second half is decoded on the caller's thread
 * before the first half. The result counts only blocks passed to `onBlock`, so a stop lowers it.
 */
#include "core/audio/DecodeAllBlocks.h"

#include <system_error>
#include <thread>

#include "core/audio/PlaybackBlockDecoder.h"

namespace orvix {

namespace {

// With fewer than four blocks there is no split, which keeps `middle - kWarmUpBlocks` at 0 or
// above; 4 blocks give middle 2 and a warm-up from block 0.
constexpr int64_t kWarmUpBlocks = 2;

// Checks `stop` before each block and returns how many blocks it decoded.
int64_t DecodeRange(const RecordingFile& file, RecordingDecoder& gsm, int64_t from, int64_t to,
                    const DecodedBlockHandler* onBlock, const std::atomic<bool>* stop) {
    int16_t samples[kMaxBlockSamples];
    int64_t done = 0;
    for (int64_t block = from; block < to; ++block) {
        if (stop != nullptr && stop->load()) {
            break;
        }
        int bytes = 0;
        const uint8_t* data = file.BlockData(block, bytes);
        int count = DecodePlaybackBlock(file.Layout().formatTag, data, bytes, gsm, samples);
        if (onBlock != nullptr) {
            (*onBlock)(block, samples, count);
        }
        ++done;
    }
    return done;
}

}  // namespace

int64_t DecodeAllBlocks(const RecordingFile& file, RecordingDecoder& first, int threads,
                        const DecodedBlockHandler& onBlock, const std::atomic<bool>* stop) {
    const int64_t blocks = file.BlockCount();
    if (threads < 2 || blocks < 2 * kWarmUpBlocks) {
        return DecodeRange(file, first, 0, blocks, &onBlock, stop);
    }
    const int64_t middle = blocks / 2;
    int64_t secondDone = 0;
    auto decodeSecond = [&] {
        RecordingDecoder gsm;
        // The warm-up passes no handler and its count is dropped, so warm-up blocks are neither
        // reported nor counted.
        DecodeRange(file, gsm, middle - kWarmUpBlocks, middle, nullptr, stop);
        secondDone = DecodeRange(file, gsm, middle, blocks, &onBlock, stop);
    };
    std::thread second;
    try {
        second = std::thread(decodeSecond);
    } catch (const std::system_error&) {
        decodeSecond();  // the same samples on one thread
    }
    int64_t firstDone = DecodeRange(file, first, 0, middle, &onBlock, stop);
    if (second.joinable()) {
        second.join();
    }
    // secondDone is read only after the join, or after decodeSecond ran on this thread.
    return firstDone + secondDone;
}

}  // namespace orvix
