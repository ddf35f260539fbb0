/*
 * Maps item counts onto a progress bar of at most 65535 steps.
 */
#include "gui/base/ProgressScale.h"

#include <algorithm>
#include <cstdint>

namespace orvix::gui {

int ProgressMaximum(size_t count) {
    return static_cast<int>(std::min<size_t>(count, kMaxProgressSteps));
}

int ProgressPosition(size_t position, size_t count) {
    if (count == 0) {
        return 0;
    }
    position = std::min(position, count);
    if (count <= kMaxProgressSteps) {
        return static_cast<int>(position);
    }
    // Example: 65535 of 131070 items gives 32767. The product is taken in 64 bits.
    return static_cast<int>(static_cast<uint64_t>(position) * kMaxProgressSteps / count);
}

}  // namespace orvix::gui
