#pragma once
// Turns the bytes written to the wave output engine into 16-bit PCM at 8000 Hz, by output type:
// IMA ADPCM 256-byte units (a short last unit padded with zeros), mu-law and A-law bytes, 16-bit
// PCM, or GSM 6.10 WAVE blocks of 65 bytes (a part block is dropped). One instance per opened
// output; the GSM state runs on across writes. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

struct gsm_state;

namespace orvix {

class WaveOutDecoder {
public:
    explicit WaveOutDecoder(int32_t outputType);
    ~WaveOutDecoder();
    WaveOutDecoder(const WaveOutDecoder&) = delete;
    WaveOutDecoder& operator=(const WaveOutDecoder&) = delete;

    // False for an output type outside 0..4 or when no GSM state could be made.
    bool IsValid() const;
    void Decode(const uint8_t* bytes, size_t length, std::vector<int16_t>& pcm);

private:
    int32_t outputType_;
    gsm_state* gsm_ = nullptr;
};

}  // namespace orvix
