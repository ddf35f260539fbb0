/*
 * Start lays out each thread's ranges under mutex_ and starts the threads. The threads wait until
 * workGiven_ is set, so if only one thread started, its list is first extended with the other's
 * range. Each thread decodes its ranges with a fresh PlaybackStream per range and then decrements
 * running_. The thread that brings running_ to zero reports the end.
 */
#include "core/audio/DecodeJob.h"

#include <system_error>

#include "core/audio/PlaybackStream.h"

namespace orvix {

DecodeJob::~DecodeJob() {
    Stop();
    Join();
}

bool DecodeJob::Start(std::shared_ptr<const RecordingFile> file, int threads, BlockHandler onBlock,
                      EndHandler onEnd) {
    // Joining first means no earlier thread still reads the members that are replaced next.
    Join();
    file_ = std::move(file);
    onBlock_ = std::move(onBlock);
    onEnd_ = std::move(onEnd);
    stop_ = false;
    decoded_ = 0;
    const int64_t blocks = file_->BlockCount();
    const size_t wanted = threads >= 2 ? 2 : 1;
    {
        std::lock_guard lock(mutex_);
        workGiven_ = false;
        if (wanted == 2) {
            // For example, 101 blocks split into [0, 50) and [50, 101).
            work_ = {std::vector<Range>{{0, blocks / 2}}, std::vector<Range>{{blocks / 2, blocks}}};
        } else {
            work_ = {std::vector<Range>{{0, blocks}}, std::vector<Range>{}};
        }
    }
    std::array<bool, 2> started{};
    for (size_t i = 0; i < wanted; ++i) {
        try {
            threads_[i] = std::thread([this, i] { Run(i); });
            started[i] = true;
        } catch (const std::system_error&) {
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Exactly one thread started, so it takes the other's range as a second entry, which it
        // decodes with its own new stream.
        if (started[0] != started[1]) {
            auto& taker = work_[started[0] ? 0 : 1];
            const auto& left = work_[started[0] ? 1 : 0];
            taker.insert(taker.end(), left.begin(), left.end());
        }
        // running_ is set before workGiven_, and the threads wait for workGiven_, so none can
        // decrement running_ before it holds its final count.
        running_ = static_cast<int>(started[0]) + static_cast<int>(started[1]);
        workGiven_ = true;
    }
    changed_.notify_all();
    return started[0] || started[1];
}

void DecodeJob::Run(size_t index) {
    std::vector<Range> ranges;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return workGiven_; });
        ranges = work_[index];
    }
    std::vector<int16_t> samples(kMaxBlockSamples);
    for (const Range& range : ranges) {
        PlaybackStream stream(*file_);
        for (int64_t block = range.first; block < range.end && !stop_; ++block) {
            const int count = stream.Decode(block, samples.data());
            onBlock_(block, samples.data(), count);
            ++decoded_;
        }
    }
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        // Only the thread that brings running_ to zero calls onEnd_.
        last = --running_ == 0;
    }
    changed_.notify_all();
    if (last && onEnd_) {
        // `finished` is true only when the count reached the file's block count and no stop was
        // requested.
        onEnd_(decoded_ == file_->BlockCount() && !stop_);
    }
}

void DecodeJob::Stop() {
    stop_ = true;
}

bool DecodeJob::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Returns true at once when no thread is running, including before any Start.
    return changed_.wait_for(lock, limit, [this] { return running_ == 0; });
}

void DecodeJob::Join() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

}  // namespace orvix
