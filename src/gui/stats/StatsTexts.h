#pragma once
// The texts of the statistics page: the language texts it uses, and the period names it makes
// itself, which read the same in every language. Any thread.
#include <QString>

#include "core/store/CallStatistics.h"

namespace orvix::gui {

enum StatsText : int {
    kStatsTitleText = 270,
    kGroupByText = 271,
    kDayText = 272,
    kWeekText = 273,
    kMonthText = 274,
    kDateRangeText = 275,
    kSavePngText = 276,
    kRecordsText = 277,
    kTalkTimeTotalText = 278,
    kRecordingTimeTotalText = 279,
    kMostCallsText = 280,
    kMostTalkText = 281,
    kCallsText = 282,
    kTalkTimeText = 283,
    kMessagesText = 284,
    kSaveFailedText = 285,
    kPngFilterText = 286,
    kUndatedText = 287,
    kNotesPartText = 288,
    kNoRecordsText = 289,
};

// The language text naming a stacked part (StatsType).
int StatsTypeTextId(int type);

// The first day of the period, "2026-12-14", or "2026-12" for a month.
QString PeriodLabel(const CalendarDate& start, StatsPeriod period);

}  // namespace orvix::gui
