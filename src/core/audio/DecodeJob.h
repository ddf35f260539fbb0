#pragma once
// Decodes every playback block of an opened recording in the background, as the player does to
// draw its waveform: on two threads, the first taking the first half of the blocks and the second
// the rest, each as its own PlaybackStream (so a GSM second half starts with the stream's lead-in;
// its samples may differ from one stream running through by a few units, the other codings come
// out the same). One thread decodes everything as the one stream the player plays.
//
// Threads: Start, Stop, WaitFor, Join and the destructor belong to the owner's thread; IsRunning
// and BlocksDecoded may be read from any. Each block reaches `onBlock` on the thread that decoded
// it, in ascending order within each thread; `onEnd` comes once, from the last thread to end,
// just after IsRunning has turned false (Join waits for it to return).
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/audio/RecordingFile.h"

namespace orvix {

class DecodeJob {
public:
    using BlockHandler =
        std::function<void(int64_t block, const int16_t* samples, int sampleCount)>;
    // `finished`: every block was decoded and no stop was asked for.
    using EndHandler = std::function<void(bool finished)>;

    DecodeJob() = default;
    // Stops the run and joins its threads.
    ~DecodeJob();
    DecodeJob(const DecodeJob&) = delete;
    DecodeJob& operator=(const DecodeJob&) = delete;

    // Joins an earlier run, then starts decoding `file` on `threads` threads (1 or 2). False when
    // no thread could be started; nothing is decoded then and `onEnd` does not come.
    bool Start(std::shared_ptr<const RecordingFile> file, int threads, BlockHandler onBlock,
               EndHandler onEnd = {});
    // Each thread ends after the block it is decoding.
    void Stop();
    bool StopRequested() const { return stop_; }
    // True once every thread has ended, or false when `limit` passed first.
    bool WaitFor(std::chrono::milliseconds limit);
    void Join();

    bool IsRunning() const { return running_ > 0; }
    int64_t BlocksDecoded() const { return decoded_; }

private:
    struct Range {
        int64_t first = 0;
        int64_t end = 0;
    };

    void Run(size_t index);

    std::shared_ptr<const RecordingFile> file_;
    BlockHandler onBlock_;
    EndHandler onEnd_;
    std::array<std::thread, 2> threads_;
    std::atomic<bool> stop_{false};
    std::atomic<int> running_{0};
    std::atomic<int64_t> decoded_{0};

    // A thread starts decoding once Start has given out the work (a thread that could not be
    // started leaves its blocks to the other), and reports its end.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool workGiven_ = false;
    std::array<std::vector<Range>, 2> work_;
};

}  // namespace orvix
