#pragma once
// Decodes every playback block of an opened recording, for the waveform and the like, on one or
// two threads. With two, each thread takes half of the blocks; for GSM the second thread's
// decoder first runs over the two blocks before its half, so its stream joins the first one's
// (the samples of the second half may differ from one decoder running through by a few units;
// the other codings decode block by block and come out the same). Blocks reach `onBlock` from
// the decoding threads, in ascending order within each thread. Blocking; any thread.
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/RecordingFile.h"

namespace orvix {

using DecodedBlockHandler =
    std::function<void(int64_t block, const int16_t* samples, int sampleCount)>;

// `first` decodes the first half (or everything with one thread). Stops between blocks once
// `stop` is set. Returns the number of blocks decoded.
int64_t DecodeAllBlocks(const RecordingFile& file, RecordingDecoder& first, int threads,
                        const DecodedBlockHandler& onBlock,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace orvix
