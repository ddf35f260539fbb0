/*
 * Builds fixed-size RIFF WAVE headers into zeroed std::arrays with a small cursor-based writer
 * that stores tags as four raw bytes and numbers little-endian. Each header is a RIFF chunk
 * header, a fmt chunk, a fact chunk holding the sample count, and the data chunk header, after
 * which the caller writes the audio. Mu-law and A-law share one builder that differs only in the
 * format tag.
 */
#include "core/audio/WaveFileHeaders.h"

#include <cstring>

namespace orvix {

namespace {

// Writes fields one after another.
class HeaderBuilder {
public:
    explicit HeaderBuilder(uint8_t* out) : out_(out) {}
    // Copies the four characters and leaves out the string literal's terminating zero.
    HeaderBuilder& Tag(const char (&fourcc)[5]) {
        std::memcpy(out_ + at_, fourcc, 4);
        at_ += 4;
        return *this;
    }
    // Least significant byte first, as RIFF stores numbers: 0x12345678 is written as 78 56 34 12.
    HeaderBuilder& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out_[at_++] = static_cast<uint8_t>(value >> (8 * i));
        }
        return *this;
    }
    HeaderBuilder& U16(uint16_t value) {
        out_[at_++] = static_cast<uint8_t>(value);
        out_[at_++] = static_cast<uint8_t>(value >> 8);
        return *this;
    }

private:
    uint8_t* out_;
    // The field widths of each header add up to its array size, 60 or 58 bytes.
    size_t at_ = 0;
};

}  // namespace

std::array<uint8_t, kGsmWaveHeaderSize> GsmWaveHeader(uint32_t dataBytes, uint32_t samples) {
    std::array<uint8_t, kGsmWaveHeaderSize> h{};
    // The RIFF size counts everything after its own 8 bytes: the 52 remaining header bytes, the
    // data and the pad byte of an odd size. The fmt fields follow the WAVEFORMATEX order; the
    // average rate 1625 is 8000 samples per second / 320 samples per block * 65 bytes per block.
    HeaderBuilder(h.data())
        .Tag("RIFF")
        .U32(dataBytes + 52 + (dataBytes & 1))
        .Tag("WAVE")
        .Tag("fmt ")
        .U32(20)
        .U16(49)
        .U16(1)
        .U32(8000)
        .U32(1625)
        .U16(65)
        .U16(0)
        .U16(2)
        .U16(320)
        .Tag("fact")
        .U32(4)
        .U32(samples)
        .Tag("data")
        .U32(dataBytes);
    return h;
}

std::array<uint8_t, kImaWaveHeaderSize> ImaWaveHeader(uint32_t audioBytes) {
    // A trailing partial unit is left out: 700 bytes give 2 units, so 512 data bytes and 1010
    // samples in the fact chunk.
    const uint32_t units = audioBytes / 256;
    std::array<uint8_t, kImaWaveHeaderSize> h{};
    // The average rate 4055 is 8000 / 505 samples per block * 256 bytes, 4055.4 truncated.
    HeaderBuilder(h.data())
        .Tag("RIFF")
        .U32(52 + 256 * units)
        .Tag("WAVE")
        .Tag("fmt ")
        .U32(20)
        .U16(17)
        .U16(1)
        .U32(8000)
        .U32(4055)
        .U16(256)
        .U16(4)
        .U16(2)
        .U16(505)
        .Tag("fact")
        .U32(4)
        .U32(505 * units)
        .Tag("data")
        .U32(256 * units);
    return h;
}

namespace {

std::array<uint8_t, kMuLawWaveHeaderSize> G711WaveHeader(uint16_t formatTag, uint32_t audioBytes) {
    std::array<uint8_t, kMuLawWaveHeaderSize> h{};
    // An 18-byte fmt chunk with no extra bytes; at one byte per sample, the average rate equals
    // the sample rate and the fact count equals the byte count. The RIFF size is the 50 remaining
    // header bytes plus the data and any pad byte.
    HeaderBuilder(h.data())
        .Tag("RIFF")
        .U32(audioBytes + 50 + (audioBytes & 1))
        .Tag("WAVE")
        .Tag("fmt ")
        .U32(18)
        .U16(formatTag)
        .U16(1)
        .U32(8000)
        .U32(8000)
        .U16(1)
        .U16(8)
        .U16(0)
        .Tag("fact")
        .U32(4)
        .U32(audioBytes)
        .Tag("data")
        .U32(audioBytes);
    return h;
}

}  // namespace

std::array<uint8_t, kMuLawWaveHeaderSize> MuLawWaveHeader(uint32_t audioBytes) {
    return G711WaveHeader(7, audioBytes);
}

std::array<uint8_t, kALawWaveHeaderSize> ALawWaveHeader(uint32_t audioBytes) {
    return G711WaveHeader(6, audioBytes);
}

}  // namespace orvix
