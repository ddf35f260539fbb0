#pragma once
// How the backup window tells the card loader that the user is done with it: an auto-reset event,
// not signalled at first. A signal wakes one wait, or the next one if nobody waits yet, and that
// wait consumes it. Any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvix::gui {

class DoneEvent {
public:
    void Signal() {
        {
            const std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        wake_.notify_one();
    }

    // True once signalled; false as soon as `stop` is set (the program closes), checked every
    // 50 ms since whoever sets it does not know this event.
    bool Wait(const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex_);
        while (!signalled_) {
            if (stop) {
                return false;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50));
        }
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
};

}  // namespace orvix::gui
