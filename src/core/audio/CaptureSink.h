#pragma once
// An audio sink without a sound card: it records every sample it plays (in memory and/or into a
// 16-bit PCM WAVE file) and plays at once, at real-time pace, or only when told (tests of the
// engine's queue). Used by tests and by ORVIX_AUDIO=null / wav:FILE. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/audio/AudioSink.h"
#include "core/platform/File.h"

namespace orvix {

class CaptureSink : public AudioSink {
public:
    enum class Pace {
        kAtOnce,    // a buffer is played as it is written
        kRealTime,  // 8000 samples a second, buffers back to back
        kHold,      // buffers wait for Release()
    };
    struct Options {
        Pace pace = Pace::kAtOnce;
        bool keepSamples = true;  // keep what was played for Played()
        std::string wavPath;      // when set, what was played is also written there
    };

    CaptureSink();
    explicit CaptureSink(Options options);
    ~CaptureSink() override;

    int32_t Open(BufferDone done) override;
    int32_t Write(AudioBufferPtr buffer) override;
    int32_t Reset() override;
    int32_t Close() override;

    std::vector<int16_t> Played() const;
    size_t QueuedCount() const;
    // Plays the `count` oldest queued buffers now (any pace).
    void Release(size_t count);

private:
    void Play(const AudioBuffer& buffer);  // records; called with mutex_ held
    void PlayInRealTime(const std::stop_token& stop);
    void HandBack(std::deque<AudioBufferPtr>& buffers);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    BufferDone done_;
    bool open_ = false;
    std::deque<AudioBufferPtr> queue_;
    uint64_t generation_ = 0;  // bumped by Reset, so the player thread starts its clock again
    std::vector<int16_t> played_;
    File wav_;
    uint32_t wavSamples_ = 0;
    std::jthread player_;
};

}  // namespace orvix
