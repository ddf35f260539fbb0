#pragma once
// Encoders that make recordings for tests: GSM 06.10 with libgsm (plain 33-byte frames and the
// 65-byte WAV49 packing), IMA ADPCM in 256-byte units, G.711 mu-law and A-law.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvix::test {

// 33-byte frames; a short last frame is padded with silence.
std::string EncodeGsmFrames(std::span<const int16_t> pcm);
// 65-byte blocks of two frames; a short last block is padded with silence.
std::string EncodeGsmWav49(std::span<const int16_t> pcm);
// Decodes 65-byte WAV49 blocks with libgsm (a trailing part block is ignored).
std::vector<int16_t> DecodeGsmWav49(std::string_view blocks);

// 256-byte units of 505 samples; the last unit is padded with silence. The step index carries
// over from unit to unit, as a recorder's encoder does.
std::string EncodeImaAdpcm(std::span<const int16_t> pcm);

uint8_t LinearToMuLaw(int16_t sample);
uint8_t LinearToALaw(int16_t sample);
std::string EncodeMuLaw(std::span<const int16_t> pcm);
std::string EncodeALaw(std::span<const int16_t> pcm);

}  // namespace orvix::test
