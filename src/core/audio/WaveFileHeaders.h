#pragma once
// RIFF WAVE headers of the files the WAV export writes: GSM 6.10 (60 bytes), IMA ADPCM (60 bytes)
// and mu-law or A-law (58 bytes); all little-endian, mono, 8000 samples per second. Pure
// functions.
#include <array>
#include <cstdint>

namespace orvix {

inline constexpr int kGsmWaveHeaderSize = 60;
inline constexpr int kImaWaveHeaderSize = 60;
inline constexpr int kMuLawWaveHeaderSize = 58;
inline constexpr int kALawWaveHeaderSize = 58;

// `dataBytes` of 65-byte blocks holding `samples` samples. An odd data size is followed by a pad
// byte, which the RIFF size counts.
std::array<uint8_t, kGsmWaveHeaderSize> GsmWaveHeader(uint32_t dataBytes, uint32_t samples);
// The sizes cover the whole 256-byte units of `audioBytes` only, the data the file holds.
std::array<uint8_t, kImaWaveHeaderSize> ImaWaveHeader(uint32_t audioBytes);
// One sample per byte; an odd data size is followed by a pad byte.
std::array<uint8_t, kMuLawWaveHeaderSize> MuLawWaveHeader(uint32_t audioBytes);
std::array<uint8_t, kALawWaveHeaderSize> ALawWaveHeader(uint32_t audioBytes);

}  // namespace orvix
