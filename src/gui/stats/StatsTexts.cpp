#include "gui/stats/StatsTexts.h"

namespace orvix::gui {

int StatsTypeTextId(int type) {
    // Incoming, missed and outgoing share their words with the record lists' call types.
    static constexpr int kTexts[kStatsTypeCount] = {18, 19, 20, kNotesPartText, kMessagesText};
    return type >= 0 && type < kStatsTypeCount ? kTexts[type] : 0;
}

QString PeriodLabel(const CalendarDate& start, StatsPeriod period) {
    QString label = QStringLiteral("%1-%2")
                        .arg(start.year, 4, 10, QLatin1Char('0'))
                        .arg(start.month, 2, 10, QLatin1Char('0'));
    if (period != StatsPeriod::kMonth) {
        label += QStringLiteral("-%1").arg(start.day, 2, 10, QLatin1Char('0'));
    }
    return label;
}

}  // namespace orvix::gui
