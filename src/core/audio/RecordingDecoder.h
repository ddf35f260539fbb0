#pragma once
// Decodes GSM 06.10 full-rate frames (33 bytes, signature nibble 0xD, 160 samples each) of an .xtr
// recording into 16-bit PCM with libgsm. One decoder state per stream: consecutive calls continue
// the stream. Used by one thread at a time.
#include <cstdint>

struct gsm_state;

namespace orvix {

class RecordingDecoder {
public:
    RecordingDecoder();
    virtual ~RecordingDecoder();
    RecordingDecoder(const RecordingDecoder&) = delete;
    RecordingDecoder& operator=(const RecordingDecoder&) = delete;

    // Decodes the frames at byte 0, 33, 66, ... below `byteCount` into samples[0], [160], ...
    // and adds 160 per frame to `sampleCount`. Fewer than 33 bytes decode nothing; a trailing part
    // frame is decoded with zero bytes in place of the missing ones. A frame with a bad signature
    // gives 160 samples of silence.
    void Decode(const uint8_t* bytes, int byteCount, int16_t* samples, int& sampleCount);

    // Starts a new stream.
    void Restart();

    bool IsValid() const { return state_ != nullptr; }

private:
    gsm_state* state_ = nullptr;
};

}  // namespace orvix
