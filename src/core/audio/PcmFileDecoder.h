#pragma once
// Writes every sample of a recording as raw 16-bit little-endian PCM, exactly as the player
// decodes it as one stream. Long recordings are decoded in two halves on two threads; the second
// half of a GSM recording is taken only where its decoder has met the first one's stream (see
// the .cpp), so the output is that of one stream running through. Output goes out in large writes
// and memory stays the same whatever the recording's length. Called from one thread; the file
// must not be written by anyone else meanwhile.
#include <cstdint>

#include "core/audio/RecordingFile.h"
#include "core/platform/ReplacementFile.h"

namespace orvix {

struct PcmDecodeResult {
    enum class Status { kDone, kReadFailed, kWriteFailed };
    Status status = Status::kDone;
    int64_t failedBlock = 0;  // the block that could not be read or written
};

// Decodes `file` (opened for on-demand reading or whole) into `out`, from its current size on.
// `threads` 1 decodes on the calling thread only.
PcmDecodeResult DecodeRecordingToPcm(const RecordingFile& file, ReplacementFile& out,
                                     int threads = 2);

}  // namespace orvix
