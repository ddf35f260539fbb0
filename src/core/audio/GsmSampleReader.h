#pragma once
// The samples of an .xtr recording's GSM 06.10 audio, read from the file a window at a time and
// decoded as the recorder's 1650-byte chunks come (one stream), so that memory stays the same
// whatever the recording's length. Used by one thread at a time; several readers may share a File.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/audio/RecordingDecoder.h"
#include "core/platform/File.h"

namespace orvix {

inline constexpr int64_t kGsmChunkBytes = 1650;
inline constexpr size_t kGsmChunkSamples = 8000;

// Samples decoded from `n` bytes in 1650-byte chunks: a chunk shorter than a frame gives none, a
// part frame at the end of a chunk is decoded padded with zeros.
size_t GsmChunkSamples(int64_t n);

class GsmSampleReader {
public:
    // The `n` bytes of audio at `offset` of `source`, decoded with `decoder` from its present
    // state.
    GsmSampleReader(const File& source, int64_t offset, int64_t n, RecordingDecoder& decoder);

    // The next `count` samples into `out` (skipped when `out` is null): how many there were, fewer
    // only at the end of the audio; -1 when the file can no longer be read in full.
    int64_t Read(int16_t* out, size_t count);

private:
    bool DecodeNextChunk();

    const File& source_;
    int64_t offset_;
    int64_t n_;
    RecordingDecoder& decoder_;
    std::vector<uint8_t> window_;  // whole chunks read ahead
    int64_t windowStart_ = 0;      // where in the audio the window begins
    int64_t windowBytes_ = 0;
    int64_t next_ = 0;  // where in the audio the next chunk begins
    std::array<int16_t, kGsmChunkSamples> chunk_{};
    size_t chunkSamples_ = 0;
    size_t chunkUsed_ = 0;
    bool failed_ = false;
};

}  // namespace orvix
