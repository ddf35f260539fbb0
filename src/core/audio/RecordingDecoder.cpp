/*
 * Keeps one libgsm state per decoder. The constructor creates it, Restart swaps it for a fresh
 * one, and Decode feeds 33-byte frames through it, so each call carries on from the last.
 */
#include "core/audio/RecordingDecoder.h"

#include <gsm.h>

#include <cstring>

#include "core/audio/RecordingFormat.h"

namespace orvix {

RecordingDecoder::RecordingDecoder() : state_(gsm_create()) {}

RecordingDecoder::~RecordingDecoder() {
    if (state_ != nullptr) {
        gsm_destroy(state_);
    }
}

void RecordingDecoder::Restart() {
    if (state_ != nullptr) {
        gsm_destroy(state_);
    }
    state_ = gsm_create();
}

void RecordingDecoder::Decode(const uint8_t* bytes, int byteCount, int16_t* samples,
                              int& sampleCount) {
    if (byteCount < kGsmFrameBytes) {
        return;
    }
    for (int offset = 0; offset < byteCount; offset += kGsmFrameBytes) {
        gsm_byte padded[kGsmFrameBytes];
        // libgsm takes a non-const frame pointer but only reads it.
        auto* frame = const_cast<gsm_byte*>(bytes + offset);
        // A trailing part frame is copied into a zeroed local frame, so libgsm is never handed
        // bytes past byteCount.
        int available = byteCount - offset;
        if (available < kGsmFrameBytes) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, frame, static_cast<size_t>(available));
            frame = padded;
        }
        // A missing state or a frame libgsm rejects still gives 160 zero samples, so the output
        // always grows by 160 per frame.
        if (state_ == nullptr || gsm_decode(state_, frame, samples) != 0) {
            std::memset(samples, 0, kGsmFrameSamples * sizeof(int16_t));
        }
        samples += kGsmFrameSamples;
        sampleCount += kGsmFrameSamples;
    }
}

}  // namespace orvix
