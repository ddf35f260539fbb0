/*
 * Splits a range of GSM frames into pairs and repacks each pair into one WAVE block, reading and
 * handing on a bounded batch at a time through a caller's sink. It also scans back from the end of
 * the range to find how much audio precedes any unwritten tail. The unpacker is made once per call
 * and freed on every return. Unpacking or packing a frame works from its parameters, never from
 * decoded samples.
 */
#include "core/audio/GsmWaveRepacker.h"

#include <gsm.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/audio/GsmFramePacking.h"
#include "core/audio/GsmSampleReader.h"
#include "core/audio/GsmWaveEncoder.h"
#include "core/audio/RecordingFormat.h"

namespace orvix {

namespace {

// Blocks per batch: about half a megabyte read and written at a time.
constexpr size_t kRepackBatchBlocks = 8192;
// Frames whose signatures are read at a time, from the end.
constexpr int64_t kScanFrames = 2048;
// The high nibble of a frame's first byte must equal this for the frame to count as good.
constexpr uint8_t kGsmSignature = 0xD;

struct GsmDestroyer {
    void operator()(gsm_state* state) const { gsm_destroy(state); }
};

}  // namespace

RepackResult RepackGsmToWaveBlocks(const File& source, int64_t offset, int64_t n,
                                   const WaveBlockSink& sink) {
    // The unique_ptr frees the state on every return below, early ones included.
    const std::unique_ptr<gsm_state, GsmDestroyer> unpacker(gsm_create());
    if (!unpacker) {
        return RepackResult::kNoCodec;
    }
    // An odd frame count rounds up: 5 frames give 3 blocks, and the last one pairs frame 4 with
    // silence.
    const size_t frames = GsmChunkSamples(n) / kGsmFrameSamples;
    const size_t blocks = (frames + 1) / 2;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    try {
        in.resize(kRepackBatchBlocks * 2 * kGsmFrameBytes);
        out.resize(kRepackBatchBlocks * kGsmWaveBlockBytes);
    } catch (const std::bad_alloc&) {
        // A failed buffer allocation is reported the same way as a missing codec.
        return RepackResult::kNoCodec;
    }
    GsmFrameParameters first{};
    GsmFrameParameters second{};
    for (size_t block = 0; block < blocks;) {
        const size_t count = std::min(kRepackBatchBlocks, blocks - block);
        const size_t firstFrame = block * 2;
        // Only the last batch can hold fewer than count * 2 frames, and it may hold an odd number.
        const size_t frameCount = std::min(count * 2, frames - firstFrame);
        const int64_t from = static_cast<int64_t>(firstFrame) * kGsmFrameBytes;
        // Capped at n so that a part frame at the end never reads past the range.
        const int64_t want = std::min(static_cast<int64_t>(frameCount) * kGsmFrameBytes, n - from);
        if (source.ReadAt(offset + from, in.data(), static_cast<size_t>(want)) != want) {
            return RepackResult::kReadFailed;  // shrank or failed while being read
        }
        // A part frame at the end reads as if the missing bytes were zeros.
        std::fill(in.begin() + static_cast<std::ptrdiff_t>(want),
                  in.begin() + static_cast<std::ptrdiff_t>(frameCount) * kGsmFrameBytes, 0);
        for (size_t b = 0; b < count; ++b) {
            const uint8_t* pair = in.data() + b * 2 * kGsmFrameBytes;
            if (!UnpackGsmFrame(unpacker.get(), pair, first)) {
                return RepackResult::kDamagedFrame;
            }
            // Checks that the pair has a second frame. With an odd frameCount, the last block gets
            // a silent partner.
            if (b * 2 + 1 < frameCount) {
                if (!UnpackGsmFrame(unpacker.get(), pair + kGsmFrameBytes, second)) {
                    return RepackResult::kDamagedFrame;
                }
                PackGsmWaveBlock(first, second, out.data() + b * kGsmWaveBlockBytes);
            } else {
                PackGsmWaveBlock(first, GsmSilentFrame(), out.data() + b * kGsmWaveBlockBytes);
            }
        }
        // The sink gets the index of the first block in the batch, so it can place the batch. A
        // false return stops the repack at once.
        if (!sink(block, out.data(), count)) {
            return RepackResult::kWriteFailed;
        }
        block += count;
    }
    return RepackResult::kDone;
}

// Scans backwards in windows of up to kScanFrames frames and reads only the span from each
// window's first signature byte to its last.
int64_t GsmAudioBeforeDamagedEnd(const File& source, int64_t offset, int64_t n) {
    const auto frames = static_cast<int64_t>(GsmChunkSamples(n) / kGsmFrameSamples);
    std::vector<uint8_t> window;
    for (int64_t end = frames; end > 0;) {
        const int64_t first = std::max<int64_t>(0, end - kScanFrames);
        // From the first frame's signature byte to the last one's.
        const int64_t from = first * kGsmFrameBytes;
        // With 33-byte frames and first 0, end 3, this is 2 * 33 + 1 = 67 bytes, and the signature
        // bytes sit at 0, 33 and 66.
        const int64_t want = (end - 1 - first) * kGsmFrameBytes + 1;
        window.resize(static_cast<size_t>(want));
        if (source.ReadAt(offset + from, window.data(), window.size()) != want) {
            return -1;
        }
        for (int64_t frame = end - 1; frame >= first; --frame) {
            if (window[static_cast<size_t>((frame - first) * kGsmFrameBytes)] >> 4 ==
                kGsmSignature) {
                // The good frame may be the part frame at the end: with n 90 and frame 2 good, 3 *
                // 33 = 99 is capped to 90.
                return std::min(n, (frame + 1) * kGsmFrameBytes);
            }
        }
        end = first;
    }
    return 0;
}

}  // namespace orvix
