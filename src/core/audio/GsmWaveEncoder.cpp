/*
 * GsmBlockEncoder wraps a libgsm state set to WAV49 packing and encodes 320-sample blocks, padding
 * past the input with zeros. EncodeGsmWaveBlocks sizes the output and encodes it in one pass, or
 * in two halves. For the second half, a separate encoder first warms up on the audio before it.
 * WriteGsmWaveFile checks the counts, then writes header, blocks and a pad byte into a replacement
 * file that is committed last; ConvertPcmToGsmWav chains the two.
 */
#include "core/audio/GsmWaveEncoder.h"

#include <gsm.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include "core/audio/WaveFileHeaders.h"
#include "core/platform/ReplacementFile.h"

namespace orvix {

namespace {

// Below a minute a second thread costs more than it saves.
constexpr size_t kSplitFrom = size_t{60} * 8000;

}  // namespace

// gsm_create may return null, which IsValid reports; WAV49 is set only on a real state.
GsmBlockEncoder::GsmBlockEncoder() : state_(gsm_create()) {
    if (state_ != nullptr) {
        int one = 1;
        gsm_option(state_, GSM_OPT_WAV49, &one);
    }
}

GsmBlockEncoder::~GsmBlockEncoder() {
    if (state_ != nullptr) {
        gsm_destroy(state_);
    }
}

// Block b covers samples [b*320, b*320+320). With count 500, block 1 starts at 320 and runs past
// the end, so its 180 real samples are copied into a zeroed buffer.
void GsmBlockEncoder::Encode(const int16_t* samples, size_t count, size_t first, size_t last,
                             uint8_t* out) {
    gsm_signal padded[kGsmWaveBlockSamples];
    for (size_t b = first; b < last; ++b) {
        size_t at = b * kGsmWaveBlockSamples;
        const gsm_signal* in = samples + at;
        if (at + kGsmWaveBlockSamples > count) {
            std::fill(std::begin(padded), std::end(padded), 0);
            if (at < count) {
                std::copy(samples + at, samples + count, padded);
            }
            in = padded;
        }
        // The library takes non-const input but only reads it. The first call writes 33 bytes,
        // the second fills the shared half-byte and the remaining 32.
        auto* pcm = const_cast<gsm_signal*>(in);
        gsm_encode(state_, pcm, out);
        gsm_encode(state_, pcm + 160, out + 32);
        out += kGsmWaveBlockBytes;
    }
}

void GsmBlockEncoder::WarmUpBefore(const int16_t* samples, size_t count, size_t first) {
    uint8_t scratch[kGsmWarmUpBlocks * kGsmWaveBlockBytes];
    // The start clamps at block 0, so scratch never needs more than kGsmWarmUpBlocks blocks.
    size_t from = first > kGsmWarmUpBlocks ? first - kGsmWarmUpBlocks : 0;
    Encode(samples, count, from, first, scratch);
}

bool EncodeGsmWaveBlocks(const int16_t* samples, size_t count, std::vector<uint8_t>& out) {
    // Ceiling division: 321 samples need 2 blocks.
    size_t blocks = (count + kGsmWaveBlockSamples - 1) / kGsmWaveBlockSamples;
    try {
        out.assign(blocks * kGsmWaveBlockBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    GsmBlockEncoder first;
    if (!first.IsValid()) {
        return false;
    }
    // Below 480000 samples, one minute, a single pass encodes everything.
    if (count < kSplitFrom) {
        first.Encode(samples, count, 0, blocks, out.data());
        return true;
    }
    size_t split = blocks / 2;
    bool secondOk = false;
    // The two halves write disjoint parts of `out`, from split * 65 bytes onward, so the threads
    // share no output bytes.
    auto encodeSecond = [&] {
        GsmBlockEncoder encoder;
        if (encoder.IsValid()) {
            encoder.WarmUpBefore(samples, count, split);
            encoder.Encode(samples, count, split, blocks, out.data() + split * kGsmWaveBlockBytes);
            secondOk = true;
        }
    };
    std::thread second;
    try {
        second = std::thread(encodeSecond);
    } catch (const std::system_error&) {
        encodeSecond();  // the same output on one thread
    }
    first.Encode(samples, count, 0, split, out.data());
    if (second.joinable()) {
        second.join();
    }
    // Only the second encoder can still fail here, since `first` was checked above.
    return secondOk;
}

bool WriteGsmWaveFile(const std::vector<uint8_t>& blocks, size_t samples, const std::string& path) {
    // The block count times 320 must fit in uint32_t for the header, and the blocks must hold at
    // least `samples` samples.
    if (blocks.size() / kGsmWaveBlockBytes >
            std::numeric_limits<uint32_t>::max() / kGsmWaveBlockSamples ||
        samples > blocks.size() / kGsmWaveBlockBytes * kGsmWaveBlockSamples) {
        return false;  // more samples than a RIFF header can count, or than the blocks hold
    }
    auto dataBytes = static_cast<uint32_t>(blocks.size());
    auto header = GsmWaveHeader(dataBytes, static_cast<uint32_t>(samples));
    ReplacementFile file;
    const uint8_t pad = 0;
    // RIFF chunks are padded to an even size, so an odd block count gives an odd data size and one
    // zero byte: 3 blocks give 195 bytes and a pad.
    return file.Create(path) && file.Append(header.data(), header.size()) &&
           file.Append(blocks.data(), blocks.size()) &&
           ((dataBytes & 1) == 0 || file.Append(&pad, 1)) && file.Commit();
}

bool ConvertPcmToGsmWav(const int16_t* samples, size_t count, const std::string& path) {
    // Inputs shorter than a second are refused.
    if (samples == nullptr || count < 8000 || path.empty()) {
        return false;
    }
    std::vector<uint8_t> blocks;
    return EncodeGsmWaveBlocks(samples, count, blocks) && WriteGsmWaveFile(blocks, count, path);
}

}  // namespace orvix
