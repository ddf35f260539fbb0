#pragma once
// Encodes 16-bit PCM at 8000 Hz into GSM 6.10 WAVE blocks (65 bytes, two frames, 320 samples) with
// libgsm's WAV49 packing, and writes GSM 6.10 WAVE files. An encoder is used by one thread at a
// time; the functions may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct gsm_state;

namespace orvix {

inline constexpr size_t kGsmWaveBlockSamples = 320;
inline constexpr size_t kGsmWaveBlockBytes = 65;
// Blocks an encoder starting inside a stream runs over first: a second of audio.
inline constexpr size_t kGsmWarmUpBlocks = 25;

// One encoder stream. A stream may be cut into ranges encoded by several encoders: an encoder
// that starts inside the stream first runs over a second of the audio before its range
// (WarmUpBefore), which brings its state to that of an encoder running through, so the joint is
// as smooth as one pass.
class GsmBlockEncoder {
public:
    GsmBlockEncoder();
    ~GsmBlockEncoder();
    GsmBlockEncoder(const GsmBlockEncoder&) = delete;
    GsmBlockEncoder& operator=(const GsmBlockEncoder&) = delete;

    bool IsValid() const { return state_ != nullptr; }
    // Blocks [first, last) of `samples` (`count` samples, silence after them) into `out`.
    void Encode(const int16_t* samples, size_t count, size_t first, size_t last, uint8_t* out);
    void WarmUpBefore(const int16_t* samples, size_t count, size_t first);

private:
    gsm_state* state_ = nullptr;
};

// ceil(count / 320) blocks, the last padded with silence; long inputs in two halves on two
// threads. False when memory or a codec state is lacking.
bool EncodeGsmWaveBlocks(const int16_t* samples, size_t count, std::vector<uint8_t>& out);

// Writes the blocks of `samples` samples behind a 60-byte GSM 6.10 WAVE header, replacing an
// existing file only once the new one is complete. The header counts `samples`, not the padding
// that fills the last block.
bool WriteGsmWaveFile(const std::vector<uint8_t>& blocks, size_t samples, const std::string& path);

// Encodes and writes `count` samples. False when samples is null, count is below 8000 (less than
// a second) or the file cannot be written.
bool ConvertPcmToGsmWav(const int16_t* samples, size_t count, const std::string& path);

}  // namespace orvix
