#pragma once
// CPU time of the calling thread: on a machine shared with other work, a gap in wall time may be
// the scheduler's; a gap in the UI thread's own CPU time is ours.
#include <time.h>

namespace orvix::bench {

inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace orvix::bench
