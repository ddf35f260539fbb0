#pragma once
// The wave output engine: plays buffers through an audio sink. Open(outputType) picks the format
// of the bytes written (0 IMA ADPCM, 1 mu-law, 2 A-law, 3 16-bit PCM, 4 GSM 6.10 WAVE blocks; all
// mono at 8000 Hz); Write decodes a copy to PCM, queues it and returns at once. A notification
// thread frees each buffer once the sink has played it; Close and the destructor join it. At most
// about 600 buffers are queued; further writes are dropped. Open, Close, Write and Reset are called
// from one thread (the UI thread); the counters may be read from any thread. At a speed other than
// normal the decoded sound passes a tempo stage (pitch kept) before the sink; at normal speed the
// sink gets the decoded samples as they are.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/audio/AudioSink.h"
#include "core/audio/AudioSinkFactory.h"
#include "core/audio/RecordingFormat.h"
#include "core/audio/TempoStage.h"

namespace orvix {

class WaveOutDecoder;

class CWaveOutPlayer {
public:
    static constexpr int32_t kMaxQueuedBuffers = 600;

    CWaveOutPlayer();  // sinks from MakeAudioSink()
    explicit CWaveOutPlayer(AudioSinkFactory factory);
    // Closes what is still open and joins the notification thread.
    virtual ~CWaveOutPlayer();
    CWaveOutPlayer(const CWaveOutPlayer&) = delete;
    CWaveOutPlayer& operator=(const CWaveOutPlayer&) = delete;

    // Starts the notification thread and opens the output for `outputType`. False when already
    // open (the stored type changes all the same) or when no output takes the format. A type
    // outside 0..4 opens nothing and returns true.
    bool Open(int32_t outputType);
    // Always true.
    bool Close();
    // False without an open output or when the buffer cannot be queued; true when queued or
    // dropped because more than 600 buffers are waiting.
    bool Write(const void* bytes, size_t length);
    // Stops playing at once; every queued buffer comes back. False without a device.
    bool Reset();
    bool HasDevice() const { return device_ != nullptr; }
    // The tempo of what is written from now on (1.0 normal). Leaving a changed tempo for normal
    // speed first writes out the sound the tempo stage holds back.
    void SetSpeed(double speed);
    double speed() const { return tempo_.Tempo(); }
    // The end of a run: writes out what the tempo stage holds back. Nothing at normal speed.
    bool Drain();

    int32_t lastResult() const { return lastResult_; }
    int32_t outputType() const { return outputType_; }
    int32_t queuedBuffers() const;
    bool threadRunning() const { return threadRunning_; }
    bool deviceOpen() const { return deviceOpen_; }

private:
    struct NotifyQueue;

    bool StartNotifyThread();
    bool StopNotifyThread();
    bool Queue(AudioBufferPtr buffer);
    bool OpenDevice();
    bool CloseDevice();

    AudioSinkFactory factory_;
    int32_t lastResult_ = 0;
    std::unique_ptr<AudioSink> device_;
    std::unique_ptr<WaveOutDecoder> decoder_;  // for the type the device was opened with
    TempoStage tempo_;
    std::thread thread_;
    std::shared_ptr<NotifyQueue> notify_;  // shared with the device's done callback
    bool threadRunning_ = false;
    bool deviceOpen_ = false;
    int32_t outputType_ = 0;
};

}  // namespace orvix
