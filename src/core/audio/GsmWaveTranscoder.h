#pragma once
// Turns the GSM 06.10 audio of an .xtr recording into GSM 6.10 WAVE blocks: decoded as the
// recorder's 1650-byte chunks come (one stream), then encoded again with libgsm's WAV49 packing.
// Long recordings use a second thread. Used by one thread at a time per decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/audio/RecordingDecoder.h"

namespace orvix {

// Samples decoded from `n` bytes in 1650-byte chunks: a chunk shorter than a frame gives none, a
// part frame at the end of a chunk is decoded padded with zeros.
size_t GsmChunkSamples(int64_t n);

// Decodes `n` bytes of `data` with `decoder` into `samples` (GsmChunkSamples(n) of them) and
// encodes them into `blocks`, the last block padded with silence. False when memory or a codec
// state is lacking.
bool TranscodeGsmToWaveBlocks(const uint8_t* data, int64_t n, RecordingDecoder& decoder,
                              int16_t* samples, std::vector<uint8_t>& blocks);

}  // namespace orvix
