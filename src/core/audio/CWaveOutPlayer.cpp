#include "core/audio/CWaveOutPlayer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

#include "core/audio/WaveOutDecoder.h"

namespace orvix {

// The notification thread's message queue: buffers handed back by the device, then a quit.
// Shared with the device's done callback, which may outlive the thread when a device refuses to
// close: what it hands back then is freed with the queue.
struct CWaveOutPlayer::NotifyQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<AudioBufferPtr> done;
    bool quit = false;
    std::atomic<int32_t> queuedBuffers{0};

    void Post(AudioBufferPtr buffer) {
        std::lock_guard lock(mutex);
        done.push_back(std::move(buffer));
        posted.notify_one();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            posted.wait(lock, [&] { return quit || !done.empty(); });
            if (done.empty()) {
                break;  // quit, once every buffer that came back before it is freed
            }
            AudioBufferPtr buffer = std::move(done.front());
            done.pop_front();
            lock.unlock();
            queuedBuffers.fetch_sub(1);
            buffer.reset();
            lock.lock();
        }
    }
};

CWaveOutPlayer::CWaveOutPlayer() : CWaveOutPlayer(MakeAudioSink) {}

CWaveOutPlayer::CWaveOutPlayer(AudioSinkFactory factory) : factory_(std::move(factory)) {}

CWaveOutPlayer::~CWaveOutPlayer() {
    if (device_ != nullptr) {
        device_->Reset();
    }
    Close();
    device_.reset();  // a device that refused to close is dropped with the engine
}

int32_t CWaveOutPlayer::queuedBuffers() const {
    return notify_ != nullptr ? notify_->queuedBuffers.load() : 0;
}

bool CWaveOutPlayer::Open(int32_t outputType) {
    outputType_ = outputType;
    if (!StartNotifyThread()) {
        return false;
    }
    if (!OpenDevice()) {
        StopNotifyThread();
        return false;
    }
    return true;
}

bool CWaveOutPlayer::Close() {
    CloseDevice();
    StopNotifyThread();
    return true;
}

bool CWaveOutPlayer::Write(const void* bytes, size_t length) {
    if (!deviceOpen_) {
        return false;
    }
    if (notify_->queuedBuffers.load() > kMaxQueuedBuffers) {
        return true;  // the device stopped handing buffers back: drop rather than grow
    }
    if (device_ == nullptr || decoder_ == nullptr) {
        lastResult_ = kWaveInvalidHandle;
        return false;
    }
    AudioBufferPtr buffer;
    try {
        buffer = std::make_unique<AudioBuffer>();
        decoder_->Decode(static_cast<const uint8_t*>(bytes), bytes != nullptr ? length : 0,
                         buffer->samples);
        tempo_.Process(buffer->samples);
    } catch (const std::bad_alloc&) {
        lastResult_ = kWaveNoMemory;
        return false;
    }
    if (buffer->samples.empty() && !tempo_.IsBypass()) {
        lastResult_ = kWaveOk;  // the tempo stage keeps it all while it fills up
        return true;
    }
    return Queue(std::move(buffer));
}

bool CWaveOutPlayer::Queue(AudioBufferPtr buffer) {
    // Counted before the device sees it: a sink may hand it back at once.
    notify_->queuedBuffers.fetch_add(1);
    int32_t result = device_->Write(std::move(buffer));
    if (result != kWaveOk) {
        notify_->queuedBuffers.fetch_sub(1);
        lastResult_ = result;
        return false;
    }
    lastResult_ = kWaveOk;
    return true;
}

void CWaveOutPlayer::SetSpeed(double speed) {
    if (speed == tempo_.Tempo()) {
        return;
    }
    if (speed == 1.0) {
        Drain();
    }
    tempo_.SetTempo(speed);
}

bool CWaveOutPlayer::Drain() {
    if (tempo_.IsBypass() || !deviceOpen_ || device_ == nullptr) {
        tempo_.Clear();
        return true;
    }
    AudioBufferPtr buffer;
    try {
        buffer = std::make_unique<AudioBuffer>();
        tempo_.Drain(buffer->samples);
    } catch (const std::bad_alloc&) {
        lastResult_ = kWaveNoMemory;
        return false;
    }
    if (buffer->samples.empty() || notify_->queuedBuffers.load() > kMaxQueuedBuffers) {
        return true;
    }
    return Queue(std::move(buffer));
}

bool CWaveOutPlayer::Reset() {
    tempo_.Clear();  // what it held belongs to the run being stopped
    if (device_ == nullptr) {
        lastResult_ = kWaveInvalidHandle;
        return false;
    }
    lastResult_ = device_->Reset();
    return lastResult_ == kWaveOk;
}

bool CWaveOutPlayer::StartNotifyThread() {
    if (threadRunning_) {
        return false;
    }
    auto queue = std::make_shared<NotifyQueue>();
    try {
        thread_ = std::thread([queue] { queue->Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    notify_ = std::move(queue);
    threadRunning_ = true;
    return true;
}

bool CWaveOutPlayer::StopNotifyThread() {
    if (!threadRunning_) {
        return false;
    }
    if (thread_.joinable()) {
        {
            std::lock_guard lock(notify_->mutex);
            notify_->quit = true;
            notify_->posted.notify_one();
        }
        // The thread only frees buffers, so it gets to the quit soon.
        thread_.join();
    }
    threadRunning_ = false;
    return true;
}

bool CWaveOutPlayer::OpenDevice() {
    if (deviceOpen_) {
        return false;
    }
    if (outputType_ < WAVEOUT_IMA_ADPCM || outputType_ > WAVEOUT_GSM610) {
        deviceOpen_ = true;
        notify_->queuedBuffers = 0;
        return true;
    }
    auto decoder = std::make_unique<WaveOutDecoder>(outputType_);
    if (!decoder->IsValid()) {
        lastResult_ = kWaveBadFormat;
        return false;
    }
    std::unique_ptr<AudioSink> device = factory_ ? factory_() : nullptr;
    if (device == nullptr) {
        lastResult_ = kWaveNoDevice;
        return false;
    }
    // The callback keeps the queue alive for as long as the device may hand buffers back.
    std::shared_ptr<NotifyQueue> queue = notify_;
    int32_t result =
        device->Open([queue](AudioBufferPtr buffer) { queue->Post(std::move(buffer)); });
    if (result != kWaveOk) {
        lastResult_ = result;
        return false;
    }
    device_ = std::move(device);
    decoder_ = std::move(decoder);
    deviceOpen_ = true;
    notify_->queuedBuffers = 0;
    return true;
}

bool CWaveOutPlayer::CloseDevice() {
    if (!deviceOpen_) {
        return false;
    }
    if (device_ == nullptr) {
        // Opened for a type no device plays: nothing to close, and the engine can open again.
        deviceOpen_ = false;
        return true;
    }
    int32_t result = device_->Close();
    if (result != kWaveOk) {
        lastResult_ = result;
        return false;
    }
    device_.reset();
    decoder_.reset();
    deviceOpen_ = false;
    return true;
}

}  // namespace orvix
