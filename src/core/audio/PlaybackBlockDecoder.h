#pragma once
// Turns one playback block of a recording into 16-bit PCM, exactly as the player draws and plays
// it: GSM frames through the stream's decoder, IMA ADPCM by units, mu-law and A-law by G.711.
// Used by one thread at a time (the GSM decoder carries stream state).
#include <cstdint>

#include "core/audio/RecordingDecoder.h"

namespace orvix {

// Decodes `bytes` bytes (at most kMaxBlockBytes) of the coding `formatTag` into `samples`, which
// holds kMaxBlockSamples; returns the sample count (0 for an unknown coding).
int DecodePlaybackBlock(int32_t formatTag, const uint8_t* bytes, int byteCount,
                        RecordingDecoder& gsm, int16_t* samples);

}  // namespace orvix
