#pragma once
// An atomic flag that follows a stop token, for core runs that poll a flag of their own type
// instead of taking a token. Lives on the thread that polls it; it may be set from any thread.
#include <atomic>
#include <stop_token>

namespace orvix::gui {

template <typename T>
class StopFlag {
public:
    explicit StopFlag(const std::stop_token& stop) : onStop_(stop, Set{&flag_}) {}

    const std::atomic<T>& Flag() const { return flag_; }

private:
    struct Set {
        std::atomic<T>* flag;
        void operator()() const { *flag = static_cast<T>(true); }
    };

    std::atomic<T> flag_{};
    std::stop_callback<Set> onStop_;  // after the flag: it may set it at once
};

}  // namespace orvix::gui
