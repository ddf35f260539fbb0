#include "core/audio/PcmFileDecoder.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingDecoder.h"

namespace orvix {

namespace {

// A minute of audio: below it a second thread costs more than it saves.
constexpr int64_t kSplitFromBlocks = 60;
// A fresh GSM decoder started this many blocks (five seconds) before the second half has, on
// speech and tones alike, long met the state of the stream running through.
constexpr int64_t kDecodeLeadInBlocks = 5;
// Bytes gathered before a write: few, large writes (an hour of audio takes about 220), and
// little memory for each thread.
constexpr size_t kWriteBytes = size_t{256} << 10;

// Decodes a range of blocks as one stream and writes their samples at their place in the file.
class RangeDecoder {
public:
    RangeDecoder(const RecordingFile& file, ReplacementFile& out, std::mutex& outMutex,
                 int64_t outStart)
        : file_(file), out_(out), outMutex_(outMutex), at_(outStart) {
        bytes_.reserve(kWriteBytes + static_cast<size_t>(kMaxBlockSamples) * 2);
    }

    // Decodes blocks [first, end) without writing them: the stream's lead-in.
    bool LeadIn(int64_t first, int64_t end) {
        for (int64_t block = first; block < end; ++block) {
            if (!Decode(block)) {
                return false;
            }
        }
        return true;
    }

    // Decodes and writes blocks [first, end); stops early, without a failure, once `stop` is set.
    bool Write(int64_t first, int64_t end, const std::atomic<bool>* stop = nullptr) {
        for (int64_t block = first; block < end; ++block) {
            if (stop != nullptr && stop->load()) {
                return true;
            }
            if (!Decode(block) || !Keep(block)) {
                return false;
            }
        }
        return Flush(end - 1);
    }

    // Decodes block `block` into Samples(); false when it cannot be read.
    bool Decode(int64_t block) {
        const int byteCount = file_.ReadBlock(block, raw_.data());
        if (byteCount < 0) {
            failure_ = {PcmDecodeResult::Status::kReadFailed, block};
            return false;
        }
        count_ = DecodePlaybackBlock(file_.Layout().formatTag, raw_.data(), byteCount, gsm_,
                                     samples_.data());
        return true;
    }

    // Writes the samples of `block`, just decoded, after those written before.
    bool Keep(int64_t block) {
        const size_t at = bytes_.size();
        bytes_.resize(at + static_cast<size_t>(count_) * 2);
        uint8_t* out = bytes_.data() + at;
        for (int i = 0; i < count_; ++i) {
            const auto s = static_cast<uint16_t>(samples_[static_cast<size_t>(i)]);
            *out++ = static_cast<uint8_t>(s & 0xFF);
            *out++ = static_cast<uint8_t>(s >> 8);
        }
        return bytes_.size() < kWriteBytes || Flush(block);
    }

    const int16_t* Samples() const { return samples_.data(); }
    int Count() const { return count_; }
    const PcmDecodeResult& Failure() const { return failure_; }

private:
    bool Flush(int64_t block) {
        if (bytes_.empty()) {
            return true;
        }
        bool written = false;
        {
            std::lock_guard lock(outMutex_);
            written = out_.WriteAt(at_, bytes_.data(), bytes_.size());
        }
        if (!written) {
            failure_ = {PcmDecodeResult::Status::kWriteFailed, block};
            return false;
        }
        at_ += static_cast<int64_t>(bytes_.size());
        bytes_.clear();
        return true;
    }

    const RecordingFile& file_;
    ReplacementFile& out_;
    std::mutex& outMutex_;
    int64_t at_;
    RecordingDecoder gsm_;
    std::vector<uint8_t> raw_ = std::vector<uint8_t>(kMaxBlockBytes);
    std::vector<int16_t> samples_ = std::vector<int16_t>(kMaxBlockSamples);
    std::vector<uint8_t> bytes_;
    int count_ = 0;
    PcmDecodeResult failure_;
};

}  // namespace

// The second half is decoded by a stream started a few blocks early. Its first block is also
// decoded by the first stream running through; where both give the same samples, the second
// stream has met the first and goes on as it would, so its output is taken. Where they differ
// (a decoder that never settled), the first stream decodes the second half too, writing over it.
PcmDecodeResult DecodeRecordingToPcm(const RecordingFile& file, ReplacementFile& out, int threads) {
    const int64_t blocks = file.BlockCount();
    const int64_t start = out.Size();
    std::mutex outMutex;
    RangeDecoder first(file, out, outMutex, start);
    if (threads < 2 || blocks < kSplitFromBlocks) {
        return first.Write(0, blocks) ? PcmDecodeResult{} : first.Failure();
    }
    const int64_t split = blocks / 2;
    const int32_t tag = file.Layout().formatTag;
    const int64_t fullBlockBytes = SamplesInBlock(tag, file.Layout().blockBytes) * 2;
    RangeDecoder second(file, out, outMutex, start + split * fullBlockBytes);
    const int64_t leadIn = tag == kFormatGsm610 ? std::min(kDecodeLeadInBlocks, split) : 0;
    std::vector<int16_t> secondFirstBlock;
    bool secondOk = false;
    std::atomic<bool> stop{false};
    auto decodeSecondHalf = [&] {
        secondOk = second.LeadIn(split - leadIn, split) && second.Decode(split);
        if (secondOk) {
            secondFirstBlock.assign(second.Samples(), second.Samples() + second.Count());
            secondOk = second.Keep(split) && second.Write(split + 1, blocks, &stop);
        }
    };
    std::thread thread;
    try {
        thread = std::thread(decodeSecondHalf);
    } catch (const std::system_error&) {
        return first.Write(0, blocks) ? PcmDecodeResult{} : first.Failure();
    }
    const bool firstOk = first.Write(0, split) && first.Decode(split);
    if (!firstOk) {
        stop = true;
    }
    thread.join();
    if (!firstOk) {
        return first.Failure();
    }
    if (!secondOk) {
        return second.Failure();
    }
    if (std::equal(first.Samples(), first.Samples() + first.Count(), secondFirstBlock.begin(),
                   secondFirstBlock.end())) {
        return {};
    }
    const bool restOk = first.Keep(split) && first.Write(split + 1, blocks);
    return restOk ? PcmDecodeResult{} : first.Failure();
}

}  // namespace orvix
