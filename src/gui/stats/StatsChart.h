#pragma once
// The statistics page's chart: one bar a period, stacked by call type, with the period names
// along the bottom as far as they fit. UI thread.
#include "core/store/CallStatistics.h"

class QChart;

namespace orvix::gui {

// A new chart the caller owns (a chart view takes it over).
QChart* BuildStatsChart(const CallStatistics& stats, StatsPeriod period);

}  // namespace orvix::gui
