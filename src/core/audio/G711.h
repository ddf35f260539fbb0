#pragma once
// ITU-T G.711 expansion of mu-law and A-law bytes to 16-bit linear samples, by 256-entry tables.
// Pure functions; callable from any thread.
#include <cstddef>
#include <cstdint>

namespace orvix {

int16_t MuLawToLinear(uint8_t byte);
int16_t ALawToLinear(uint8_t byte);

// Expands `count` bytes into `count` samples.
void MuLawExpand(const uint8_t* bytes, size_t count, int16_t* samples);
void ALawExpand(const uint8_t* bytes, size_t count, int16_t* samples);

}  // namespace orvix
