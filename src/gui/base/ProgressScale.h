#pragma once
// A progress bar holds at most 65535 steps (the range the windows' bars have always had), so
// longer runs are scaled down to it.
#include <cstddef>

namespace orvix::gui {

inline constexpr int kMaxProgressSteps = 65535;

// The bar's maximum for a run of `count` items.
int ProgressMaximum(size_t count);
// The bar's position after `position` of `count` items.
int ProgressPosition(size_t position, size_t count);

}  // namespace orvix::gui
