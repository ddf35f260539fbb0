/*
 * Builds both 256-entry lookup tables at compile time by running each expansion function over
 * every byte value. The single-byte and buffer functions only index those tables.
 */
#include "core/audio/G711.h"

#include <array>

namespace orvix {

namespace {

// The byte is inverted: bits 4 to 6 give a shift and the low nibble the step, and the top bit
// picks the sign. For example, 0xFF gives u = 0 and t = 0x84, so the result is 0.
constexpr int16_t ExpandMuLaw(uint8_t byte) {
    int u = static_cast<uint8_t>(~byte);
    int exponent = (u >> 4) & 0x07;
    int t = (((u & 0x0F) << 3) + 0x84) << exponent;
    return static_cast<int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

// The byte is XORed, then bits 4 to 6 pick the segment. Segment 0 only adds 8, while the others
// add the offset and shift. Byte 0xD5 gives a = 0x80 and segment 0, so t is 8, positive because
// bit 7 is set.
constexpr int16_t ExpandALaw(uint8_t byte) {
    int a = byte ^ 0x55;
    int t = (a & 0x0F) << 4;
    int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t = (t + 0x108) << (segment - 1);
    }
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

template <int16_t (*Expand)(uint8_t)>
constexpr std::array<int16_t, 256> MakeTable() {
    std::array<int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = Expand(static_cast<uint8_t>(i));
    }
    return table;
}

constexpr auto kMuLaw = MakeTable<ExpandMuLaw>();
constexpr auto kALaw = MakeTable<ExpandALaw>();

}  // namespace

int16_t MuLawToLinear(uint8_t byte) {
    return kMuLaw[byte];
}

int16_t ALawToLinear(uint8_t byte) {
    return kALaw[byte];
}

void MuLawExpand(const uint8_t* bytes, size_t count, int16_t* samples) {
    for (size_t i = 0; i < count; ++i) {
        samples[i] = kMuLaw[bytes[i]];
    }
}

void ALawExpand(const uint8_t* bytes, size_t count, int16_t* samples) {
    for (size_t i = 0; i < count; ++i) {
        samples[i] = kALaw[bytes[i]];
    }
}

}  // namespace orvix
