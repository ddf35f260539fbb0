#pragma once
// What the repair window shows: the status line while a repair runs and after it, and the
// progress bar's scale (a bar holds at most 65535 steps, so larger cards are scaled down).
#include <QString>
#include <cstddef>

#include "core/backup/RepairRun.h"

namespace orvix::gui {

inline constexpr int kMaxProgressSteps = 65535;

// The bar's maximum for a card of `fileCount` files.
int ProgressMaximum(size_t fileCount);
// The bar's position after `position` of `fileCount` files.
int ProgressPosition(size_t position, size_t fileCount);

QString RepairRunningText(int added);
// The count of added records when everything was done; otherwise why not, so a refused or
// half-written repair never reads like a finished one.
QString RepairFinalText(const RepairSummary& summary);

}  // namespace orvix::gui
