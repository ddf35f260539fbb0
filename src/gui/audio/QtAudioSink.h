#pragma once
// The program's audio output: plays the wave output engine's PCM buffers (16-bit mono, 8000 Hz)
// through Qt Multimedia's QAudioSink on the default output device, pulling them as the device
// needs data. Create, use and destroy it on the UI thread: QAudioSink pulls through its event loop.
#include <memory>

#include "core/audio/AudioSink.h"

class QAudioSink;

namespace orvix {

class PcmFeed;

class QtAudioSink : public AudioSink {
public:
    QtAudioSink();
    ~QtAudioSink() override;

    // Makes MakeAudioSink() give Qt sinks; call once at start-up.
    static void Install();

    // kWaveNoDevice when the system has no output device or it cannot be opened.
    int32_t Open(BufferDone done) override;
    int32_t Write(AudioBufferPtr buffer) override;
    int32_t Reset() override;
    int32_t Close() override;

private:
    std::unique_ptr<PcmFeed> feed_;
    std::unique_ptr<QAudioSink> audio_;
};

}  // namespace orvix
