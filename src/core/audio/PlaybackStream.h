#pragma once
// The playback blocks of an opened recording decoded as one stream, the way the player plays and
// draws them. A GSM stream asked for any block but the one after the last first decodes the two
// blocks before it, so that a run started in the middle sounds (and draws) as it does when the
// recording is played through; the other codings decode block by block. Used by one thread at a
// time; the recording outlives the stream.
#include <cstdint>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/RecordingFile.h"

namespace orvix {

class PlaybackStream {
public:
    explicit PlaybackStream(const RecordingFile& file) : file_(file) {}

    // Decodes block `block` into `samples` (room for kMaxBlockSamples); returns the sample count,
    // 0 for a block past the end.
    int Decode(int64_t block, int16_t* samples);

private:
    const RecordingFile& file_;
    RecordingDecoder gsm_;
    int64_t nextBlock_ = -1;  // the block the GSM stream goes on with
};

}  // namespace orvix
