/*
 * Decodes each write to the wave output into PCM, with the output type fixed at construction. For
 * GSM, a libgsm state is created in WAV49 mode and kept for the object's life, so successive
 * Decode calls continue one stream; the other types keep no state. Decode clears `pcm` first, so
 * an unknown type or a missing GSM state yields an empty result.
 */
#include "core/audio/WaveOutDecoder.h"

#include <gsm.h>

#include <cstring>

#include "core/audio/G711.h"
#include "core/audio/ImaAdpcm.h"
#include "core/audio/RecordingFormat.h"

namespace orvix {

WaveOutDecoder::WaveOutDecoder(int32_t outputType) : outputType_(outputType) {
    if (outputType_ == WAVEOUT_GSM610) {
        gsm_ = gsm_create();
        if (gsm_ != nullptr) {
            int one = 1;
            // WAV49 mode makes libgsm read the 65-byte two-frame layout of GSM WAVE blocks instead
            // of plain 33-byte frames.
            gsm_option(gsm_, GSM_OPT_WAV49, &one);
        }
    }
}

WaveOutDecoder::~WaveOutDecoder() {
    if (gsm_ != nullptr) {
        gsm_destroy(gsm_);
    }
}

bool WaveOutDecoder::IsValid() const {
    if (outputType_ == WAVEOUT_GSM610) {
        return gsm_ != nullptr;
    }
    // Relies on the non-GSM output types being consecutive values from IMA ADPCM to PCM16.
    return outputType_ >= WAVEOUT_IMA_ADPCM && outputType_ <= WAVEOUT_PCM16;
}

void WaveOutDecoder::Decode(const uint8_t* bytes, size_t length, std::vector<int16_t>& pcm) {
    pcm.clear();
    switch (outputType_) {
        case WAVEOUT_IMA_ADPCM:
            // Rounded up to whole units: 300 bytes size the output for 2 units.
            pcm.resize((length + kImaUnitBytes - 1) / kImaUnitBytes * kImaUnitSamples);
            ImaAdpcmDecodeBlock(bytes, length, pcm.data());
            break;
        case WAVEOUT_MULAW:
            pcm.resize(length);
            MuLawExpand(bytes, length, pcm.data());
            break;
        case WAVEOUT_ALAW:
            pcm.resize(length);
            ALawExpand(bytes, length, pcm.data());
            break;
        case WAVEOUT_PCM16:
            // An odd trailing byte is dropped: 5 bytes give 2 samples, copied in host byte order.
            pcm.resize(length / 2);
            if (!pcm.empty()) {
                std::memcpy(pcm.data(), bytes, pcm.size() * 2);
            }
            break;
        case WAVEOUT_GSM610: {
            if (gsm_ == nullptr) {
                break;
            }
            // A partial block is ignored: 130 bytes give 2 blocks and 640 samples, and 100 bytes
            // give 1 block.
            size_t blocks = length / 65;
            pcm.resize(blocks * 320);
            uint8_t block[65];
            for (size_t b = 0; b < blocks; ++b) {
                // gsm_decode takes a non-const byte pointer, so each block is copied out of the
                // caller's const input.
                std::memcpy(block, bytes + b * 65, sizeof block);
                int16_t* out = pcm.data() + b * 320;
                if (gsm_decode(gsm_, block, out) != 0 ||
                    gsm_decode(gsm_, block + 33, out + 160) != 0) {
                    // A block that fails in either half becomes 320 samples of silence, so the
                    // output keeps its length.
                    std::memset(out, 0, 320 * sizeof(int16_t));
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace orvix
