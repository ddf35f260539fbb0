/*
 * Plays the engine's PCM buffers through a QAudioSink in pull mode. Write() queues each buffer in
 * a PcmFeed, and the sink pulls bytes from the feed as its device needs them. The feed hands a
 * buffer back through the BufferDone callback once its last byte is read, or straight away when
 * Reset() or Close() drops the queue. Push() and readData() share the queue and read offset under
 * one mutex, and the callback runs only after that mutex is released. Open() must succeed first;
 * until then the other calls return kWaveInvalidHandle.
 */
#include "gui/audio/QtAudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>
#include <deque>
#include <mutex>

#include "core/audio/AudioSinkFactory.h"

namespace orvix {

// The buffers waiting to be played, read by QAudioSink as one stream of bytes. A buffer goes
// back to the engine once its last byte has been read.
class PcmFeed : public QIODevice {
public:
    explicit PcmFeed(AudioSink::BufferDone done) : done_(std::move(done)) {}

    // The signal is emitted after the lock is released, and it tells the pulling sink that new
    // bytes are waiting.
    void Push(AudioBufferPtr buffer) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(buffer));
        }
        emit readyRead();
    }

    // Swaps the whole queue out under the lock, the partly read front buffer included, and resets
    // the offset. The callbacks then run after unlocking, so done_ never runs while the mutex is
    // held.
    void HandBackAll() {
        std::deque<AudioBufferPtr> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(queue_);
            offset_ = 0;
        }
        HandBack(dropped);
    }

    bool isSequential() const override { return true; }

protected:
    // Copies from the front buffers until maxSize bytes are copied or the queue is empty, starting
    // inside the front buffer at offset_. For a 160-sample buffer (320 bytes) and a maxSize of
    // 200, one call copies 200 bytes and leaves offset_ at 200. The next call copies the other 120
    // bytes, hands the buffer back and moves on. With nothing queued the method returns 0.
    qint64 readData(char* data, qint64 maxSize) override {
        std::deque<AudioBufferPtr> finished;
        qint64 copied = 0;
        {
            std::lock_guard lock(mutex_);
            while (copied < maxSize && !queue_.empty()) {
                const AudioBuffer& front = *queue_.front();
                // Counts two bytes a sample, which matches the Int16 format that Open() sets.
                const qint64 bytes = static_cast<qint64>(front.samples.size()) * 2;
                const qint64 n = std::min(maxSize - copied, bytes - offset_);
                if (n > 0) {
                    std::memcpy(data + copied,
                                reinterpret_cast<const char*>(front.samples.data()) + offset_,
                                static_cast<size_t>(n));
                }
                copied += n;
                offset_ += n;
                if (offset_ >= bytes) {
                    finished.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                    offset_ = 0;
                }
            }
        }
        HandBack(finished);
        return copied;
    }

    // The feed is only ever read, so a write reports failure.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void HandBack(std::deque<AudioBufferPtr>& buffers) {
        for (AudioBufferPtr& buffer : buffers) {
            done_(std::move(buffer));
        }
    }

    AudioSink::BufferDone done_;
    std::mutex mutex_;
    std::deque<AudioBufferPtr> queue_;
    qint64 offset_ = 0;  // bytes of the front buffer already read
};

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink() {
    Close();
}

void QtAudioSink::Install() {
    SetPlatformAudioSinkFactory([] { return std::make_unique<QtAudioSink>(); });
}

int32_t QtAudioSink::Open(BufferDone done) {
    // A second Open() without a Close() in between is refused.
    if (audio_ != nullptr) {
        return kWaveError;
    }
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return kWaveNoDevice;
    }
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    feed_ = std::make_unique<PcmFeed>(std::move(done));
    // The feed must be open for reading before the sink starts pulling from it.
    feed_->open(QIODevice::ReadOnly);
    audio_ = std::make_unique<QAudioSink>(device, format);
    audio_->start(feed_.get());
    // On failure the sink goes before the feed it reads from. Nothing has been queued yet, so no
    // buffer needs handing back.
    if (audio_->error() != QAudio::NoError) {
        audio_.reset();
        feed_.reset();
        return kWaveNoDevice;
    }
    return kWaveOk;
}

int32_t QtAudioSink::Write(AudioBufferPtr buffer) {
    if (audio_ == nullptr) {
        return kWaveInvalidHandle;
    }
    feed_->Push(std::move(buffer));
    return kWaveOk;
}

int32_t QtAudioSink::Reset() {
    if (audio_ == nullptr) {
        return kWaveInvalidHandle;
    }
    // Drop what the device still holds as well, then listen again for new buffers.
    audio_->reset();
    // Hands back every queued buffer, the partly read one included, before the sink starts pulling
    // again from an empty feed.
    feed_->HandBackAll();
    audio_->start(feed_.get());
    return kWaveOk;
}

int32_t QtAudioSink::Close() {
    if (audio_ == nullptr) {
        return kWaveInvalidHandle;
    }
    // The sink is stopped and destroyed before the feed it pulls from. Only then are the remaining
    // buffers handed back, so none is read after it has gone back.
    audio_->stop();
    audio_.reset();
    feed_->HandBackAll();
    feed_.reset();
    return kWaveOk;
}

}  // namespace orvix
