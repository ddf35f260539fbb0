#pragma once
// The audio output behind the wave output engine: it plays buffers of 16-bit mono PCM at 8000
// samples per second and hands each buffer back, with its ownership, once played or dropped.
// Backends: the capture sink (tests, headless runs) and the Qt Multimedia sink of the desktop
// program. Open, Write, Reset and Close are called by one thread (the engine's caller); the done
// callback may come from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvix {

// Result codes of the engine and its sinks, numbered like the wave-out results they stand for.
enum WaveResult : int32_t {
    kWaveOk = 0,
    kWaveError = 1,
    kWaveNoDevice = 2,
    kWaveInvalidHandle = 5,
    kWaveNoMemory = 7,
    kWaveBadFormat = 32,
    kWaveStillPlaying = 33,
};

struct AudioBuffer {
    std::vector<int16_t> samples;
};
// Whoever holds the pointer owns the buffer: the engine, then the sink from Write until it hands
// the buffer back through the done callback.
using AudioBufferPtr = std::unique_ptr<AudioBuffer>;

class AudioSink {
public:
    using BufferDone = std::function<void(AudioBufferPtr)>;

    virtual ~AudioSink() = default;

    // Starts the output; kWaveOk or an error code.
    virtual int32_t Open(BufferDone done) = 0;
    // Queues a buffer; on an error it is freed and never handed back.
    virtual int32_t Write(AudioBufferPtr buffer) = 0;
    // Stops at once and hands back every queued buffer.
    virtual int32_t Reset() = 0;
    // Hands back every buffer still queued and releases the output. After a successful Close no
    // buffer comes back any more; on an error the output stays open.
    virtual int32_t Close() = 0;
};

}  // namespace orvix
