#pragma once
// Turns the GSM 06.10 audio of an .xtr recording into GSM 6.10 WAVE blocks: decoded as the
// recorder's 1650-byte chunks come (one stream), then encoded again with libgsm's WAV49 packing.
// Lossy; the export uses it only for recordings whose frames cannot be repacked.
// The audio is read and the blocks handed on a little at a time, so memory does not grow with the
// recording. Long recordings use a second thread. Used by one thread at a time per decoder.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/audio/RecordingDecoder.h"
#include "core/platform/File.h"

namespace orvix {

enum class TranscodeResult { kDone, kReadFailed, kWriteFailed, kNoCodec };

// Takes `count` encoded blocks, the first of them block `first`; false stops the transcoding.
// Never called from two threads at once, but blocks may come out of order.
using WaveBlockSink = std::function<bool(size_t first, const uint8_t* blocks, size_t count)>;

// The 65-byte blocks the `n` bytes of GSM audio become: ceil(GsmChunkSamples(n) / 320).
size_t GsmWaveBlocksFor(int64_t n);

// Decodes the `n` bytes at `offset` of `source` with `decoder`, started afresh, and hands every
// block to `sink`, the last one padded with silence.
TranscodeResult TranscodeGsmToWaveBlocks(const File& source, int64_t offset, int64_t n,
                                         RecordingDecoder& decoder, const WaveBlockSink& sink);

}  // namespace orvix
