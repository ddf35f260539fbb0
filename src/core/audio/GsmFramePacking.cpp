#include "core/audio/GsmFramePacking.h"

#include <gsm.h>

#include <cstring>

namespace orvix {

namespace {

// Bits of each parameter, in the order both layouts store them.
constexpr std::array<uint8_t, 76> kParameterBits = [] {
    std::array<uint8_t, 76> bits{6, 6, 5, 5, 4, 4, 3, 3};
    for (size_t sub = 0; sub < 4; ++sub) {
        size_t at = 8 + sub * 17;
        bits[at] = 7;
        bits[at + 1] = 2;
        bits[at + 2] = 2;
        bits[at + 3] = 6;
        for (size_t pulse = 0; pulse < 13; ++pulse) {
            bits[at + 4 + pulse] = 3;
        }
    }
    return bits;
}();

// Appends values least significant bit first, as the WAVE layout wants.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void Put(uint32_t value, unsigned bits) {
        pending_ |= (value & ((1u << bits) - 1)) << held_;
        held_ += bits;
        while (held_ >= 8) {
            *out_++ = static_cast<uint8_t>(pending_);
            pending_ >>= 8;
            held_ -= 8;
        }
    }

private:
    uint8_t* out_;
    uint32_t pending_ = 0;
    unsigned held_ = 0;
};

}  // namespace

const GsmFrameParameters& GsmSilentFrame() {
    // What libgsm's encoder codes from 160 zero samples: the log-area ratios' zero codes, the
    // shortest lag, no gain and the smallest pulses.
    static constexpr GsmFrameParameters kSilence = [] {
        GsmFrameParameters p{32, 32, 20, 11, 8, 5, 3, 2};
        for (size_t sub = 0; sub < 4; ++sub) {
            size_t at = 8 + sub * 17;
            p[at] = 40;
            for (size_t pulse = 0; pulse < 13; ++pulse) {
                p[at + 4 + pulse] = 4;
            }
        }
        return p;
    }();
    return kSilence;
}

bool UnpackGsmFrame(gsm_state* unpacker, const uint8_t* frame, GsmFrameParameters& out) {
    // libgsm takes a non-const frame but only reads it.
    return gsm_explode(unpacker, const_cast<gsm_byte*>(frame), out.data()) == 0;
}

void PackGsmWaveBlock(const GsmFrameParameters& first, const GsmFrameParameters& second,
                      uint8_t* out) {
    BitWriter writer(out);
    for (const GsmFrameParameters* frame : {&first, &second}) {
        for (size_t i = 0; i < kParameterBits.size(); ++i) {
            writer.Put(static_cast<uint16_t>((*frame)[i]), kParameterBits[i]);
        }
    }
}

}  // namespace orvix
