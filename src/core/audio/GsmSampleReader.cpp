/*
 * Streams decoded GSM samples from a file. Up to 64 chunks are read into window_ at a time, one
 * chunk is decoded into chunk_ when the previous one is used up, and Read copies from chunk_. A
 * read that comes back short sets failed_, after which every Read returns -1.
 */
#include "core/audio/GsmSampleReader.h"

#include <algorithm>
#include <cstring>

#include "core/audio/RecordingFormat.h"

namespace orvix {

namespace {

// Chunks read at once: about 100 KB, few reads for an hour and little memory.
constexpr int64_t kWindowChunks = 64;

}  // namespace

// Whole chunks count 8000 samples each, so 3300 bytes give 16000. A remainder gives samples only
// once it reaches a frame, and a part frame rounds up.
size_t GsmChunkSamples(int64_t n) {
    int64_t whole = n / kGsmChunkBytes * static_cast<int64_t>(kGsmChunkSamples);
    int64_t rest = n % kGsmChunkBytes;
    if (rest >= kGsmFrameBytes) {
        whole += (rest + kGsmFrameBytes - 1) / kGsmFrameBytes * kGsmFrameSamples;
    }
    return static_cast<size_t>(whole);
}

GsmSampleReader::GsmSampleReader(const File& source, int64_t offset, int64_t n,
                                 RecordingDecoder& decoder)
    : source_(source), offset_(offset), n_(n), decoder_(decoder) {}

int64_t GsmSampleReader::Read(int16_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        // A new chunk is decoded only when the current one is fully used.
        if (chunkUsed_ == chunkSamples_ && !DecodeNextChunk()) {
            if (failed_) {
                return -1;
            }
            // At the end of the audio the loop breaks, and the count may be below `count`.
            break;
        }
        size_t take = std::min(count - done, chunkSamples_ - chunkUsed_);
        if (out != nullptr) {
            std::memcpy(out + done, chunk_.data() + chunkUsed_, take * sizeof(int16_t));
        }
        chunkUsed_ += take;
        done += take;
    }
    return static_cast<int64_t>(done);
}

bool GsmSampleReader::DecodeNextChunk() {
    if (failed_ || next_ >= n_) {
        return false;
    }
    // The window always starts on a chunk boundary and holds whole chunks, except a shorter last
    // chunk, so a chunk never straddles two windows.
    if (next_ >= windowStart_ + windowBytes_) {
        const int64_t want = std::min(kWindowChunks * kGsmChunkBytes, n_ - next_);
        window_.resize(static_cast<size_t>(want));
        // A file cut short while being read fails the whole reading.
        if (source_.ReadAt(offset_ + next_, window_.data(), window_.size()) != want) {
            failed_ = true;
            return false;
        }
        windowStart_ = next_;
        windowBytes_ = want;
    }
    // Only the last chunk can be shorter than 1650 bytes.
    const int64_t length = std::min(kGsmChunkBytes, n_ - next_);
    int added = 0;
    decoder_.Decode(window_.data() + (next_ - windowStart_), static_cast<int>(length),
                    chunk_.data(), added);
    next_ += length;
    // A short last chunk may yield fewer than 8000 samples.
    chunkSamples_ = static_cast<size_t>(added);
    chunkUsed_ = 0;
    return true;
}

}  // namespace orvix
