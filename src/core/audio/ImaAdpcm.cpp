/*
 * Decodes IMA ADPCM by looking up each 4-bit code in a table built at compile time, one entry for
 * every step index and code. The table gives the predictor's change and the next step index.
 * ImaAdpcmDecode carries the predictor and index across calls through the state. Each unit starts
 * afresh from its own header, and a block is cut into units, with a short last unit padded with
 * zeros.
 */
#include "core/audio/ImaAdpcm.h"

#include <algorithm>
#include <cstring>

#include "core/audio/RecordingFormat.h"

namespace orvix {

namespace {

// Only the three magnitude bits matter here. Codes 0 to 3 step down by one, and 4 to 7 step up by
// 2, 4, 6 or 8. The sign bit does not change the index.
constexpr int kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kStepSize[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct Step {
    int32_t delta;  // signed change of the predictor
    int32_t next;   // step index after the code
};

// Every (step index, code) pair worked out once: the decoder's inner loop is then a lookup, an
// add and a clamp.
struct StepTable {
    Step entries[89][16];
    constexpr StepTable() : entries() {
        for (int index = 0; index < 89; ++index) {
            for (int code = 0; code < 16; ++code) {
                int step = kStepSize[index];
                // At index 0 the step is 7, and code 5 gives 0 + 7 + 1 = 8 with a next index of 4.
                // Code 13 gives -8.
                int difference = step >> 3;
                if (code & 4) {
                    difference += step;
                }
                if (code & 2) {
                    difference += step >> 1;
                }
                if (code & 1) {
                    difference += step >> 2;
                }
                int next = index + kIndexAdjust[code];
                entries[index][code] = Step{(code & 8) ? -difference : difference,
                                            next < 0 ? 0 : (next > 88 ? 88 : next)};
            }
        }
    }
};

constexpr StepTable kSteps;

inline int DecodeCode(int code, int& predictor, int& index) {
    const Step& s = kSteps.entries[index][code];
    // The predictor saturates at the int16 range instead of wrapping.
    predictor = std::clamp(predictor + s.delta, -32768, 32767);
    index = s.next;
    return predictor;
}

}  // namespace

void ImaAdpcmDecode(const uint8_t* codes, int16_t* samples, size_t count, ImaAdpcmState& state) {
    int predictor = state.predictor;
    // The state may come from a caller with any index, so the index is clamped before it is used
    // in the lookup.
    int index = std::clamp<int>(state.stepIndex, 0, 88);
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        uint8_t byte = codes[i >> 1];
        samples[i] = static_cast<int16_t>(DecodeCode(byte & 0x0F, predictor, index));
        samples[i + 1] = static_cast<int16_t>(DecodeCode(byte >> 4, predictor, index));
    }
    // An odd count takes the low nibble of the last byte and leaves its high nibble unused.
    if (i < count) {
        samples[i] = static_cast<int16_t>(DecodeCode(codes[i >> 1] & 0x0F, predictor, index));
    }
    state.predictor = static_cast<int16_t>(predictor);
    state.stepIndex = static_cast<int8_t>(index);
}

void ImaAdpcmDecodeUnit(const uint8_t* unit, size_t bytes, int16_t* samples) {
    uint8_t padded[kImaUnitBytes];
    if (bytes < kImaUnitBytes) {
        std::memset(padded, 0, sizeof padded);
        if (bytes > 0) {
            std::memcpy(padded, unit, bytes);
        }
        unit = padded;
    }
    ImaAdpcmState state;
    // The header gives a little-endian signed predictor and a step index capped at 88. Byte 3 is
    // not read.
    state.predictor = static_cast<int16_t>(static_cast<uint16_t>(unit[0] | unit[1] << 8));
    state.stepIndex = static_cast<int8_t>(std::min<int>(unit[2], 88));
    // The header's predictor is itself the first sample, so 504 codes in 252 bytes follow it.
    samples[0] = state.predictor;
    ImaAdpcmDecode(unit + 4, samples + 1, kImaUnitSamples - 1, state);
}

// Every unit, even a part one, writes a full 505 samples: 300 bytes make 2 units and 1010 samples.
size_t ImaAdpcmDecodeBlock(const uint8_t* block, size_t bytes, int16_t* samples) {
    size_t written = 0;
    for (size_t offset = 0; offset < bytes; offset += kImaUnitBytes) {
        ImaAdpcmDecodeUnit(block + offset, std::min<size_t>(kImaUnitBytes, bytes - offset),
                           samples + written);
        written += kImaUnitSamples;
    }
    return written;
}

}  // namespace orvix
