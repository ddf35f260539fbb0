/*
 * Produces encoded test input with codecs written here or taken from libgsm: bare 33-byte GSM
 * frames, WAV49 blocks of two frames in 65 bytes, IMA ADPCM units of 505 samples in 256 bytes, and
 * one mu-law or A-law byte per sample. The block encoders pad the input with zeros to whole
 * blocks. Each keeps one coder state across all its blocks, so every block depends on those before
 * it.
 */
#include "support/audio/TestEncoders.h"

#include <gsm.h>

#include <algorithm>
#include <cstring>

namespace orvix::test {

namespace {

class GsmHandle {
public:
    // Owns one libgsm state for a whole stream; WAV49 mode is switched on for the 65-byte block
    // layout.
    explicit GsmHandle(bool wav49) : g_(gsm_create()) {
        if (wav49) {
            int one = 1;
            gsm_option(g_, GSM_OPT_WAV49, &one);
        }
    }
    ~GsmHandle() { gsm_destroy(g_); }
    GsmHandle(const GsmHandle&) = delete;
    GsmHandle& operator=(const GsmHandle&) = delete;
    gsm get() const { return g_; }

private:
    gsm g_;
};

// `pcm` copied into whole blocks of `block` samples, the last padded with zeros.
std::vector<int16_t> Padded(std::span<const int16_t> pcm, size_t block) {
    // Rounds up: 1000 samples in blocks of 160 become 1120, the last 120 of them zeros.
    std::vector<int16_t> out((pcm.size() + block - 1) / block * block, 0);
    std::copy(pcm.begin(), pcm.end(), out.begin());
    return out;
}

constexpr int kStepSize[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int ImaEncodeSample(int sample, int& predictor, int& index) {
    // Example with index 0 (step 7), predictor 0 and sample 10: diff 10 sets code bit 4 and leaves
    // 3, which sets bit 2 and leaves 0. delta is 0 + 7 + 3 = 10, so the predictor becomes 10 and
    // the index becomes 0 + 6 = 6.
    int step = kStepSize[index];
    int diff = sample - predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        code |= 1;
        delta += step >> 2;
    }
    predictor = std::clamp((code & 8) ? predictor - delta : predictor + delta, -32768, 32767);
    index = std::clamp(index + kIndexAdjust[code & 7], 0, 88);
    return code;
}

}  // namespace

std::string EncodeGsmFrames(std::span<const int16_t> pcm) {
    GsmHandle g(false);
    std::vector<int16_t> in = Padded(pcm, 160);
    std::string out(in.size() / 160 * 33, '\0');
    for (size_t f = 0; f < in.size() / 160; ++f) {
        gsm_encode(g.get(), in.data() + f * 160, reinterpret_cast<gsm_byte*>(out.data() + f * 33));
    }
    return out;
}

std::string EncodeGsmWav49(std::span<const int16_t> pcm) {
    GsmHandle g(true);
    std::vector<int16_t> in = Padded(pcm, 320);
    std::string out(in.size() / 320 * 65, '\0');
    for (size_t b = 0; b < in.size() / 320; ++b) {
        auto* block = reinterpret_cast<gsm_byte*>(out.data() + b * 65);
        gsm_encode(g.get(), in.data() + b * 320, block);
        // The two frames go in back to back, and the calls must keep this order since the handle
        // carries state from one to the next.
        gsm_encode(g.get(), in.data() + b * 320 + 160, block + 32);
    }
    return out;
}

std::vector<int16_t> DecodeGsmWav49(std::string_view blocks) {
    GsmHandle g(true);
    size_t count = blocks.size() / 65;
    std::vector<int16_t> out(count * 320);
    // gsm_decode takes a non-const pointer, so the read-only view is copied; a trailing partial
    // block is left out.
    std::string copy(blocks.substr(0, count * 65));
    for (size_t b = 0; b < count; ++b) {
        auto* block = reinterpret_cast<gsm_byte*>(copy.data() + b * 65);
        gsm_decode(g.get(), block, out.data() + b * 320);
        gsm_decode(g.get(), block + 33, out.data() + b * 320 + 160);
    }
    return out;
}

std::string EncodeImaAdpcm(std::span<const int16_t> pcm) {
    std::vector<int16_t> in = Padded(pcm, 505);
    std::string out(in.size() / 505 * 256, '\0');
    // index carries over from one unit to the next and is stored in each unit's header, while the
    // predictor restarts from the unit's first sample.
    int index = 0;
    for (size_t u = 0; u < in.size() / 505; ++u) {
        const int16_t* s = in.data() + u * 505;
        auto* unit = reinterpret_cast<uint8_t*>(out.data() + u * 256);
        int predictor = s[0];
        unit[0] = static_cast<uint8_t>(predictor & 0xFF);
        unit[1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
        unit[2] = static_cast<uint8_t>(index);
        unit[3] = 0;
        // The remaining 504 samples pack two per byte into bytes 4 to 255, the even-numbered ones
        // in the low nibble; the |= relies on out starting zeroed.
        for (int i = 0; i < 504; ++i) {
            int code = ImaEncodeSample(s[i + 1], predictor, index);
            unit[4 + i / 2] |= static_cast<uint8_t>((i & 1) ? code << 4 : code);
        }
    }
    return out;
}

uint8_t LinearToMuLaw(int16_t sample) {
    static constexpr int kSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    int value = sample >> 2;
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    // Example: sample 1000 gives 250, plus 33 is 283, which is segment 3; (283 >> 4) & 0x0F is 1,
    // and 0x31 ^ 0xFF gives 0xCE. The clip keeps the sum at most 8192, and that value passes every
    // segment end and takes the branch below.
    value = std::min(value, 8159) + 33;
    int segment = 0;
    while (segment < 8 && value > kSegmentEnd[segment]) {
        ++segment;
    }
    if (segment >= 8) {
        return static_cast<uint8_t>(0x7F ^ mask);
    }
    return static_cast<uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0x0F)) ^ mask);
}

uint8_t LinearToALaw(int16_t sample) {
    static constexpr int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int value = sample >> 3;
    int mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        // A negative value maps to -value - 1, so sample -8 (value -1) becomes 0, the same
        // magnitude as +0.
        value = -value - 1;
    }
    int segment = 0;
    while (segment < 8 && value > kSegmentEnd[segment]) {
        ++segment;
    }
    if (segment >= 8) {
        return static_cast<uint8_t>(0x7F ^ mask);
    }
    int a = segment << 4;
    // Segments 0 and 1 share a shift of 1. Example: sample 1000 gives 125, which is segment 2;
    // (125 >> 2) & 0x0F is 15, and 0x2F ^ 0xD5 gives 0xFA.
    a |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return static_cast<uint8_t>(a ^ mask);
}

std::string EncodeMuLaw(std::span<const int16_t> pcm) {
    std::string out(pcm.size(), '\0');
    std::transform(pcm.begin(), pcm.end(), out.begin(),
                   [](int16_t s) { return static_cast<char>(LinearToMuLaw(s)); });
    return out;
}

std::string EncodeALaw(std::span<const int16_t> pcm) {
    std::string out(pcm.size(), '\0');
    std::transform(pcm.begin(), pcm.end(), out.begin(),
                   [](int16_t s) { return static_cast<char>(LinearToALaw(s)); });
    return out;
}

}  // namespace orvix::test
