/*
 * Decodes one block per call with the recording's coding. For GSM the decoder state carries over
 * between calls, so a jump to any block but nextBlock_ restarts it and first decodes up to two
 * earlier blocks into the same buffer.
 */
#include "core/audio/PlaybackStream.h"

#include <algorithm>

#include "core/audio/PlaybackBlockDecoder.h"

namespace orvix {

namespace {

// A GSM stream decoded from the middle takes about this long to settle.
constexpr int64_t kPlaybackLeadInBlocks = 2;

}  // namespace

int PlaybackStream::Decode(int64_t block, int16_t* samples) {
    const int32_t formatTag = file_.Layout().formatTag;
    if (formatTag == kFormatGsm610 && block != nextBlock_) {
        gsm_.Restart();
        // Asked for block 5, blocks 3 and 4 are decoded and thrown away; block 1 gets only block 0
        // before it, and block 0 gets none.
        for (int64_t lead = std::max<int64_t>(0, block - kPlaybackLeadInBlocks); lead < block;
             ++lead) {
            int n = 0;
            const uint8_t* bytes = file_.BlockData(lead, n);
            DecodePlaybackBlock(formatTag, bytes, n, gsm_, samples);
        }
    }
    nextBlock_ = block + 1;
    int n = 0;
    const uint8_t* bytes = file_.BlockData(block, n);
    if (bytes == nullptr) {
        return 0;
    }
    return DecodePlaybackBlock(formatTag, bytes, n, gsm_, samples);
}

}  // namespace orvix
