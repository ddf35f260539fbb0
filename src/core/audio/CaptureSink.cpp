/*
 * A sink that records what it plays, in memory and optionally into a 16-bit PCM WAVE file, at one
 * of three paces. Open prepares the file and, for real-time pace, starts a player thread; Write
 * then either plays a buffer at once or queues it. Queued buffers leave through the player thread,
 * Release, Reset or Close. Every buffer goes back through the `done` callback, which is always
 * called after mutex_ is released. The queue, the generation count, the recording and the file all
 * sit under mutex_, and changed_ wakes the player whenever they change.
 */
#include "core/audio/CaptureSink.h"

#include <algorithm>
#include <chrono>

namespace orvix {

namespace {

// Stores `v` little-endian, lowest byte first: 0x12345678 becomes 78 56 34 12.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A 44-byte header of a 16-bit mono PCM WAVE file at 8000 Hz holding `samples` samples.
std::vector<uint8_t> PcmWaveHeader(uint32_t samples) {
    std::vector<uint8_t> h(44, 0);
    // Two bytes per mono 16-bit sample. The RIFF size at offset 4 is the file length less 8, so
    // 8000 samples give 16000 data bytes and a size of 16036.
    const uint32_t data = samples * 2;
    // copy_n takes exactly the four letters and leaves out the literal's terminating zero.
    std::copy_n("RIFF", 4, h.begin());
    Put32(&h[4], 36 + data);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    Put32(&h[16], 16);
    h[20] = 1;  // PCM
    h[22] = 1;  // mono
    Put32(&h[24], 8000);
    // Byte rate: 8000 samples a second times 2 bytes.
    Put32(&h[28], 16000);
    h[32] = 2;
    h[34] = 16;
    std::copy_n("data", 4, h.begin() + 36);
    Put32(&h[40], data);
    return h;
}

}  // namespace

CaptureSink::CaptureSink() : CaptureSink(Options{}) {}

CaptureSink::CaptureSink(Options options) : options_(std::move(options)) {}

CaptureSink::~CaptureSink() {
    Close();
}

// A second Open while already open fails with kWaveError. A file that cannot be created or given
// its header leaves the sink closed.
int32_t CaptureSink::Open(BufferDone done) {
    std::lock_guard lock(mutex_);
    if (open_) {
        return kWaveError;
    }
    if (!options_.wavPath.empty()) {
        wav_ = File::Create(options_.wavPath);
        // The header first counts zero samples, so the file is a complete WAVE file before any
        // audio arrives; Play rewrites it after each buffer.
        auto header = PcmWaveHeader(0);
        if (!wav_.IsOpen() || !wav_.WriteAt(0, header.data(), header.size())) {
            wav_.Close();
            return kWaveNoDevice;
        }
        wavSamples_ = 0;
    }
    done_ = std::move(done);
    open_ = true;
    // The thread's first lock waits until Open releases mutex_, so it always sees open_ and done_
    // already set.
    if (options_.pace == Pace::kRealTime) {
        player_ = std::jthread([this](const std::stop_token& stop) { PlayInRealTime(stop); });
    }
    return kWaveOk;
}

int32_t CaptureSink::Write(AudioBufferPtr buffer) {
    BufferDone done;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return kWaveInvalidHandle;
        }
        // Both kHold and kRealTime queue the buffer; only kAtOnce plays it here.
        if (options_.pace != Pace::kAtOnce) {
            queue_.push_back(std::move(buffer));
            changed_.notify_all();
            return kWaveOk;
        }
        Play(*buffer);
        done = done_;
    }
    // The callback runs outside the lock on a copy of done_, so it may call back into the sink
    // without deadlocking on the non-recursive mutex.
    done(std::move(buffer));
    return kWaveOk;
}

// Queued buffers go back unplayed. The generation bump makes the player restart its clock from
// now.
int32_t CaptureSink::Reset() {
    std::deque<AudioBufferPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return kWaveInvalidHandle;
        }
        dropped.swap(queue_);
        ++generation_;
        changed_.notify_all();
    }
    HandBack(dropped);
    return kWaveOk;
}

int32_t CaptureSink::Close() {
    // The player is stopped and joined before mutex_ is taken, because the player needs mutex_ to
    // notice the stop and end.
    if (player_.joinable()) {
        player_.request_stop();
        changed_.notify_all();
        player_.join();
    }
    std::deque<AudioBufferPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return kWaveInvalidHandle;
        }
        dropped.swap(queue_);
    }
    // The leftovers are handed back before done_ is cleared, so they still reach the callback. A
    // repeat Close, including the destructor's, returns kWaveInvalidHandle.
    HandBack(dropped);
    std::lock_guard lock(mutex_);
    open_ = false;
    done_ = nullptr;
    wav_.Close();
    return kWaveOk;
}

std::vector<int16_t> CaptureSink::Played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

size_t CaptureSink::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Plays up to `count` of the oldest buffers and stops early if the queue empties. The generation
// is bumped even for a count of 0, which restarts the real-time clock.
void CaptureSink::Release(size_t count) {
    std::deque<AudioBufferPtr> finished;
    BufferDone done;
    {
        std::lock_guard lock(mutex_);
        while (count-- > 0 && !queue_.empty()) {
            Play(*queue_.front());
            finished.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        done = done_;
        ++generation_;
        changed_.notify_all();
    }
    for (AudioBufferPtr& buffer : finished) {
        done(std::move(buffer));
    }
}

// Each WAVE write lands after the samples already written, and then the header is rewritten with
// the new total. After buffers of 160 and 80 samples, the second write goes to byte 364 and the
// header counts 240 samples.
void CaptureSink::Play(const AudioBuffer& buffer) {
    const auto& s = buffer.samples;
    if (options_.keepSamples) {
        played_.insert(played_.end(), s.begin(), s.end());
    }
    if (wav_.IsOpen() && !s.empty()) {
        // Samples are written little-endian, the host order of every platform we build for.
        wav_.WriteAt(44 + int64_t{wavSamples_} * 2, s.data(), s.size() * 2);
        wavSamples_ += static_cast<uint32_t>(s.size());
        auto header = PcmWaveHeader(wavSamples_);
        wav_.WriteAt(0, header.data(), header.size());
    }
}

// Each buffer lasts 125 µs per sample, one 8000th of a second, so 160 samples take 20 ms. `clock`
// holds the scheduled start of the next buffer, which keeps buffers back to back without drift.
void CaptureSink::PlayInRealTime(const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point clock = Clock::now();
    uint64_t generation = generation_;
    while (!stop.stop_requested()) {
        if (queue_.empty()) {
            changed_.wait(lock, stop, [&] { return !queue_.empty(); });
            // After an idle wait the clock moves up to now, so buffers that arrive late are not
            // played in a catch-up burst.
            clock = std::max(clock, Clock::now());
            continue;
        }
        if (generation != generation_) {
            generation = generation_;
            clock = Clock::now();
        }
        const AudioBuffer* front = queue_.front().get();
        auto end = clock + std::chrono::microseconds(front->samples.size() * 125);
        // A true result means a reset happened, the queue emptied or the front changed (Release
        // took it), so the timing is worked out again. A false result means either the deadline
        // passed or a stop was requested.
        if (changed_.wait_until(lock, stop, end, [&] {
                return generation != generation_ || queue_.empty() || queue_.front().get() != front;
            })) {
            continue;  // reset or released meanwhile
        }
        if (stop.stop_requested()) {
            break;
        }
        AudioBufferPtr played = std::move(queue_.front());
        queue_.pop_front();
        Play(*played);
        // The next buffer is timed from this buffer's scheduled end, not from the moment it was
        // actually handed back.
        clock = end;
        BufferDone done = done_;
        lock.unlock();
        done(std::move(played));
        lock.lock();
    }
}

// done_ is copied under the lock, and the buffers are passed to it outside the lock, in queue
// order.
void CaptureSink::HandBack(std::deque<AudioBufferPtr>& buffers) {
    BufferDone done;
    {
        std::lock_guard lock(mutex_);
        done = done_;
    }
    for (AudioBufferPtr& buffer : buffers) {
        done(std::move(buffer));
    }
}

}  // namespace orvix
