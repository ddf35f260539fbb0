#include "core/audio/GsmWaveTranscoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/audio/GsmSampleReader.h"
#include "core/audio/GsmWaveEncoder.h"

namespace orvix {

namespace {

// A minute of GSM: below it a second thread costs more than it saves.
constexpr int64_t kSplitFrom = 60 * kGsmChunkBytes;
// Blocks encoded at a time: one chunk's samples.
constexpr size_t kTranscodeBatchBlocks = kGsmChunkSamples / kGsmWaveBlockSamples;

// The blocks are encoded in two ranges: the first 11/16 on this thread, the rest on a second one
// whose encoder warms up over the second before its range. The split is where it always was, so
// an export gives the same bytes as before. The second thread decodes the stream from its start
// with its own decoder (decoding is cheap beside encoding) instead of holding samples for it.
class GsmExportPipeline {
public:
    GsmExportPipeline(const File& source, int64_t offset, int64_t n, const WaveBlockSink& sink)
        : source_(source), offset_(offset), n_(n), sink_(sink), blocks_(GsmWaveBlocksFor(n)) {
        split_ = n >= kSplitFrom ? blocks_ * 11 / 16 : 0;
    }

    TranscodeResult Run(RecordingDecoder& decoder) {
        decoder.Restart();
        if (split_ == 0) {
            GsmSampleReader pcm(source_, offset_, n_, decoder);
            EncodeRange(pcm, 0, 0, blocks_);
            return failure_.load();
        }
        std::thread thread;
        try {
            thread = std::thread([this] { EncodeSecondRange(); });
        } catch (const std::system_error&) {
            // Encoded after the first range instead; the output is the same.
        }
        GsmSampleReader pcm(source_, offset_, n_, decoder);
        EncodeRange(pcm, 0, 0, split_);
        if (thread.joinable()) {
            thread.join();
        } else if (failure_.load() == TranscodeResult::kDone) {
            EncodeSecondRange();
        }
        return failure_.load();
    }

private:
    void EncodeSecondRange() {
        RecordingDecoder decoder;
        GsmSampleReader pcm(source_, offset_, n_, decoder);
        const size_t from = split_ > kGsmWarmUpBlocks ? split_ - kGsmWarmUpBlocks : 0;
        if (pcm.Read(nullptr, from * kGsmWaveBlockSamples) < 0) {
            Fail(TranscodeResult::kReadFailed);
            return;
        }
        EncodeRange(pcm, from, split_, blocks_);
    }

    // Encodes blocks [first, last) of the stream `pcm` reads, which stands at block `from`; the
    // blocks from `from` to `first` only warm the encoder up. Stops early once either range failed.
    void EncodeRange(GsmSampleReader& pcm, size_t from, size_t first, size_t last) {
        GsmBlockEncoder encoder;
        if (!encoder.IsValid()) {
            Fail(TranscodeResult::kNoCodec);
            return;
        }
        std::array<int16_t, kTranscodeBatchBlocks * kGsmWaveBlockSamples> samples{};
        std::array<uint8_t, kTranscodeBatchBlocks * kGsmWaveBlockBytes> out{};
        for (size_t block = from; block < last && failure_.load() == TranscodeResult::kDone;) {
            size_t end = std::min(last, block + kTranscodeBatchBlocks);
            if (block < first) {
                end = std::min(end, first);
            }
            const int64_t got = pcm.Read(samples.data(), (end - block) * kGsmWaveBlockSamples);
            if (got < 0) {
                Fail(TranscodeResult::kReadFailed);
                return;
            }
            encoder.Encode(samples.data(), static_cast<size_t>(got), 0, end - block, out.data());
            if (block >= first && !Hand(block, out.data(), end - block)) {
                Fail(TranscodeResult::kWriteFailed);
                return;
            }
            block = end;
        }
    }

    bool Hand(size_t first, const uint8_t* blocks, size_t count) {
        std::lock_guard lock(sinkMutex_);
        return sink_(first, blocks, count);
    }

    // The first failure is the one reported.
    void Fail(TranscodeResult result) {
        TranscodeResult none = TranscodeResult::kDone;
        failure_.compare_exchange_strong(none, result);
    }

    const File& source_;
    int64_t offset_;
    int64_t n_;
    const WaveBlockSink& sink_;
    size_t blocks_;
    size_t split_ = 0;
    std::mutex sinkMutex_;
    std::atomic<TranscodeResult> failure_{TranscodeResult::kDone};
};

}  // namespace

size_t GsmWaveBlocksFor(int64_t n) {
    return (GsmChunkSamples(n) + kGsmWaveBlockSamples - 1) / kGsmWaveBlockSamples;
}

TranscodeResult TranscodeGsmToWaveBlocks(const File& source, int64_t offset, int64_t n,
                                         RecordingDecoder& decoder, const WaveBlockSink& sink) {
    GsmExportPipeline pipeline(source, offset, n, sink);
    return pipeline.Run(decoder);
}

}  // namespace orvix
