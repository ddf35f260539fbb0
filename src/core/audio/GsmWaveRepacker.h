#pragma once
// Turns the GSM 06.10 audio of an .xtr recording into GSM 6.10 WAVE blocks without decoding it:
// each pair of 33-byte frames is repacked into one 65-byte block, so the file decodes to exactly
// the samples the recording does. The audio is read and the blocks handed on in batches, so
// memory does not grow with the recording. Any thread; one call per File at a time.
#include <cstdint>

#include "core/audio/GsmWaveTranscoder.h"
#include "core/platform/File.h"

namespace orvix {

enum class RepackResult { kDone, kDamagedFrame, kReadFailed, kWriteFailed, kNoCodec };

// Repacks the GsmChunkSamples(n) / 160 frames in the `n` bytes at `offset` of `source` (a part
// frame at the end padded with zeros, as the decoder pads it) and hands the blocks to `sink` in
// order; an odd last frame is paired with a silent one. kDamagedFrame, as soon as a frame's
// signature is wrong: such a frame plays as silence, which no parameters can say, so the caller
// transcodes instead (the blocks handed on so far are to be written over).
RepackResult RepackGsmToWaveBlocks(const File& source, int64_t offset, int64_t n,
                                   const WaveBlockSink& sink);

// The bytes of the `n` at `offset` up to the end of the last frame with a good signature: a
// recording cut short (a card pulled or full) may end in bytes that were never written. 0 when no
// frame is good, -1 when the file cannot be read.
int64_t GsmAudioBeforeDamagedEnd(const File& source, int64_t offset, int64_t n);

}  // namespace orvix
