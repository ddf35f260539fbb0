#pragma once
// Moves GSM 06.10 frames between the recorder's 33-byte layout (signature nibble 0xD, then 260
// bits) and the 65-byte GSM 6.10 WAVE block that holds two frames' 260 bits back to back, least
// significant bit first. Only the packing changes, so a repacked recording decodes to the very
// samples the recording does. Pure functions apart from the libgsm handle the caller owns; each
// handle is used by one thread at a time.
#include <array>
#include <cstdint>

struct gsm_state;

namespace orvix {

// A frame's 76 coded parameters: 8 log-area ratios, then per subframe the lag, gain, grid,
// block maximum and 13 pulses.
using GsmFrameParameters = std::array<int16_t, 76>;

// The parameters of a frame of silence, as libgsm codes one: padding after a last odd frame.
const GsmFrameParameters& GsmSilentFrame();

// Unpacks a 33-byte frame with `unpacker` (a libgsm handle in its plain layout). False when the
// signature nibble is not 0xD: such a frame holds no parameters.
bool UnpackGsmFrame(gsm_state* unpacker, const uint8_t* frame, GsmFrameParameters& out);

// Packs two frames into one 65-byte GSM 6.10 WAVE block.
void PackGsmWaveBlock(const GsmFrameParameters& first, const GsmFrameParameters& second,
                      uint8_t* out);

}  // namespace orvix
