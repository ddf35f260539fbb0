/*
 * Checks that a StopFlag made from a stop token reads 1 whenever a stop is requested (before it is
 * made, after, or from another thread) and reads 0 if a stop never comes.
 */
#include "gui/base/StopFlag.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

namespace orvix::gui {
namespace {

TEST(StopFlagTest, FollowsTheStopRequestWhenEverItComes) {
    enum class When { kNever, kBefore, kAfter, kFromAnotherThread };
    for (const When when : {When::kNever, When::kBefore, When::kAfter, When::kFromAnotherThread}) {
        SCOPED_TRACE(static_cast<int>(when));
        std::stop_source source;
        if (when == When::kBefore) {
            source.request_stop();
        }
        const StopFlag<int> flag(source.get_token());
        if (when == When::kAfter) {
            source.request_stop();
        } else if (when == When::kFromAnotherThread) {
            // The join finishes the other thread's request before the flag is read.
            std::thread([&source] { source.request_stop(); }).join();
        }
        EXPECT_EQ(flag.Flag().load(), when == When::kNever ? 0 : 1);
    }
}

}  // namespace
}  // namespace orvix::gui
