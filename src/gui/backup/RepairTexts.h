#pragma once
// What the repair window shows: the status line while a repair runs and after it.
#include <QString>

#include "core/backup/RepairRun.h"

namespace orvix::gui {

QString RepairRunningText(int added);
// The count of added records when everything was done; otherwise why not, so a refused or
// half-written repair never reads like a finished one.
QString RepairFinalText(const RepairSummary& summary);

}  // namespace orvix::gui
