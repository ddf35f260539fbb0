/*
 * Changes the tempo of 8000 Hz mono speech through SoundTouch, converting 16-bit samples to floats
 * in [-1, 1) and back. At tempo 1.0 it is bypassed: Process leaves the samples untouched and Drain
 * returns none. Otherwise Process returns whatever SoundTouch has ready, which may be fewer or
 * more samples than went in. Drain ends a run by flushing out the rest.
 */
#include "core/audio/TempoStage.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace orvix {

namespace {

// Shorter sequences than SoundTouch's music defaults: speech changes sound quickly and a long
// sequence is heard as an echo.
constexpr int kSequenceMs = 40;
constexpr int kSeekWindowMs = 15;
constexpr int kOverlapMs = 8;

constexpr float kScale = 32768.0F;

int16_t ToSample(float value) {
    const float scaled = std::round(value * kScale);
    // Rounding then clamping holds a value of 1.0 or above at 32767 instead of letting it wrap.
    return static_cast<int16_t>(std::clamp(scaled, -32768.0F, 32767.0F));
}

}  // namespace

TempoStage::TempoStage() : touch_(std::make_unique<soundtouch::SoundTouch>()) {
    touch_->setSampleRate(8000);
    touch_->setChannels(1);
    touch_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
    touch_->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
    touch_->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
    touch_->setSetting(SETTING_USE_QUICKSEEK, 0);
}

TempoStage::~TempoStage() = default;

bool TempoStage::IsBypass() const {
    return tempo_ == 1.0;
}

void TempoStage::SetTempo(double tempo) {
    // A non-positive or unchanged tempo is ignored. Returning to 1.0 drops any samples SoundTouch
    // still holds.
    if (tempo <= 0 || tempo == tempo_) {
        return;
    }
    tempo_ = tempo;
    if (IsBypass()) {
        touch_->clear();
        return;
    }
    touch_->setTempo(tempo);
}

void TempoStage::Process(std::vector<int16_t>& samples) {
    if (IsBypass()) {
        return;
    }
    work_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), work_.begin(),
                   [](int16_t s) { return static_cast<float>(s) / kScale; });
    touch_->putSamples(work_.data(), static_cast<unsigned>(work_.size()));
    Receive(samples);
}

void TempoStage::Drain(std::vector<int16_t>& samples) {
    samples.clear();
    if (IsBypass()) {
        return;
    }
    touch_->flush();  // pads with silence, then trims the output to what the input was worth
    Receive(samples);
    // Clearing after the flush lets the next run start with an empty pipeline.
    touch_->clear();
}

void TempoStage::Clear() {
    touch_->clear();
}

void TempoStage::Receive(std::vector<int16_t>& samples) {
    const unsigned ready = touch_->numSamples();
    work_.resize(ready);
    const unsigned got = ready > 0 ? touch_->receiveSamples(work_.data(), ready) : 0;
    samples.resize(got);
    std::transform(work_.begin(), work_.begin() + got, samples.begin(), ToSample);
}

}  // namespace orvix
