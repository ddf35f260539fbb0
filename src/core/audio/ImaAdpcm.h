#pragma once
// IMA ADPCM decoding (WAVE format tag 17): 256-byte units of a 4-byte header (predictor int16 LE,
// step index, one ignored byte) and 504 four-bit codes, the earlier code in the low nibble,
// 505 samples per unit. Pure functions; a state belongs to one caller at a time.
#include <cstddef>
#include <cstdint>

namespace orvix {

struct ImaAdpcmState {
    int16_t predictor = 0;
    int8_t stepIndex = 0;
};

// Decodes `count` codes from `codes` (two per byte, low nibble first) into `count` samples.
void ImaAdpcmDecode(const uint8_t* codes, int16_t* samples, size_t count, ImaAdpcmState& state);

// Decodes one unit of up to 256 bytes (missing bytes count as zero) into 505 samples.
void ImaAdpcmDecodeUnit(const uint8_t* unit, size_t bytes, int16_t* samples);

// Decodes a block of `bytes` bytes as ceil(bytes / 256) units; returns the samples written.
size_t ImaAdpcmDecodeBlock(const uint8_t* block, size_t bytes, int16_t* samples);

}  // namespace orvix
