#include "core/audio/PlaybackBlockDecoder.h"

#include <algorithm>

#include "core/audio/G711.h"
#include "core/audio/ImaAdpcm.h"
#include "core/audio/RecordingFormat.h"

namespace orvix {

int DecodePlaybackBlock(int32_t formatTag, const uint8_t* bytes, int byteCount,
                        RecordingDecoder& gsm, int16_t* samples) {
    int n = std::clamp(byteCount, 0, kMaxBlockBytes);
    switch (formatTag) {
        case kFormatMuLaw:
            MuLawExpand(bytes, static_cast<size_t>(n), samples);
            return n;
        case kFormatALaw:
            ALawExpand(bytes, static_cast<size_t>(n), samples);
            return n;
        case kFormatImaAdpcm:
            // 16 units of 505 samples fill 8080 of the 8192 samples; a block is at most 4096 bytes.
            n = std::min(n, 16 * kImaUnitBytes);
            return static_cast<int>(ImaAdpcmDecodeBlock(bytes, static_cast<size_t>(n), samples));
        case kFormatGsm610: {
            n = std::min(n, 50 * kGsmFrameBytes);
            int count = 0;
            if (n > 0 && n < kGsmFrameBytes) {
                // The decoder skips part frames this short; the player pads them like any other.
                uint8_t frame[kGsmFrameBytes] = {};
                std::copy(bytes, bytes + n, frame);
                gsm.Decode(frame, kGsmFrameBytes, samples, count);
            } else {
                gsm.Decode(bytes, n, samples, count);
            }
            return count;
        }
        default:
            return 0;
    }
}

}  // namespace orvix
