#include "core/audio/GsmWaveTranscoder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/audio/GsmWaveEncoder.h"
#include "core/audio/RecordingFormat.h"

namespace orvix {

namespace {

constexpr int64_t kGsmChunk = 1650;
// A minute of GSM: below it a second thread costs more than it saves.
constexpr int64_t kSplitFrom = 60 * kGsmChunk;

}  // namespace

size_t GsmChunkSamples(int64_t n) {
    int64_t whole = n / kGsmChunk * (kGsmChunk / kGsmFrameBytes * kGsmFrameSamples);
    int64_t rest = n % kGsmChunk;
    if (rest >= kGsmFrameBytes) {
        whole += (rest + kGsmFrameBytes - 1) / kGsmFrameBytes * kGsmFrameSamples;
    }
    return static_cast<size_t>(whole);
}

namespace {

// Decoding and encoding overlap: while this thread decodes the whole recording (one stream, as
// the player hears it), a second thread encodes the first part of the blocks as soon as their
// samples are there; this thread then encodes the rest with an encoder warmed up just before
// it. Encoding takes about three times as long as decoding, hence the 11/16 split.
class GsmExportPipeline {
public:
    GsmExportPipeline(const uint8_t* data, int64_t n, int16_t* samples)
        : data_(data), n_(n), samples_(samples), total_(GsmChunkSamples(n)) {
        blocks_ = (total_ + kGsmWaveBlockSamples - 1) / kGsmWaveBlockSamples;
        split_ = n >= kSplitFrom ? blocks_ * 11 / 16 : 0;
        firstOk_ = split_ == 0;
    }

    bool Run(RecordingDecoder& decoder, std::vector<uint8_t>& out) {
        try {
            out.assign(blocks_ * kGsmWaveBlockBytes, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        out_ = out.data();
        std::thread encoder;
        if (split_ > 0) {
            try {
                encoder = std::thread([this] { EncodeFirstPart(); });
            } catch (const std::system_error&) {
                // Encoded after the decoding instead; the output is the same.
            }
        }
        Decode(decoder);
        if (split_ > 0 && !encoder.joinable()) {
            EncodeFirstPart();
        }
        GsmBlockEncoder rest;
        bool restOk = rest.IsValid();
        if (restOk) {
            rest.WarmUpBefore(samples_, total_, split_);
            rest.Encode(samples_, total_, split_, blocks_, out_ + split_ * kGsmWaveBlockBytes);
        }
        if (encoder.joinable()) {
            encoder.join();
        }
        return restOk && firstOk_;
    }

    size_t Samples() const { return total_; }

private:
    void Decode(RecordingDecoder& decoder) {
        size_t count = 0;
        for (int64_t offset = 0; offset < n_; offset += kGsmChunk) {
            int added = 0;
            decoder.Decode(data_ + offset, static_cast<int>(std::min(kGsmChunk, n_ - offset)),
                           samples_ + count, added);
            count += static_cast<size_t>(added);
            std::lock_guard lock(mutex_);
            decoded_ = count;
            progress_.notify_one();
        }
    }

    void EncodeFirstPart() {
        GsmBlockEncoder encoder;
        if (!encoder.IsValid()) {
            return;
        }
        constexpr size_t kBatch = 25;
        for (size_t b = 0; b < split_; b += kBatch) {
            size_t end = std::min(split_, b + kBatch);
            {
                std::unique_lock lock(mutex_);
                progress_.wait(lock, [&] { return decoded_ >= end * kGsmWaveBlockSamples; });
            }
            encoder.Encode(samples_, total_, b, end, out_ + b * kGsmWaveBlockBytes);
        }
        firstOk_ = true;
    }

    const uint8_t* data_;
    int64_t n_;
    int16_t* samples_;
    size_t total_;
    size_t blocks_ = 0;
    size_t split_ = 0;
    uint8_t* out_ = nullptr;
    std::mutex mutex_;
    std::condition_variable progress_;
    size_t decoded_ = 0;
    bool firstOk_ = false;  // written by the encoder thread, read after it has ended
};

}  // namespace

bool TranscodeGsmToWaveBlocks(const uint8_t* data, int64_t n, RecordingDecoder& decoder,
                              int16_t* samples, std::vector<uint8_t>& blocks) {
    GsmExportPipeline pipeline(data, n, samples);
    return pipeline.Run(decoder, blocks);
}

}  // namespace orvix
