/*
 * Turns the period counts into a stacked bar chart. Each stacked part gets one bar set holding its
 * count for every period. The bottom axis names the periods through PeriodLabel, and the left axis
 * runs from zero up to the largest period total. Each call makes a new chart with its own series
 * and axes.
 */
#include "gui/stats/StatsChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

#include "gui/base/LangText.h"
#include "gui/stats/StatsTexts.h"

namespace orvix::gui {

namespace {

// The colours of the stacked parts, in StatsType order.
constexpr QRgb kPartColors[kStatsTypeCount] = {0x2e7d32, 0xc62828, 0x1565c0, 0xf9a825, 0x6a1b9a};

// Beyond these many bars the names no longer fit side by side, then not even turned upright; the
// axis then names the first and last period only.
constexpr int kLevelLabels = 12;
constexpr int kUprightLabels = 40;

}  // namespace

QChart* BuildStatsChart(const CallStatistics& stats, StatsPeriod period) {
    auto* chart = new QChart;
    // The chart is drawn in its final state at once, with no bars growing in.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));

    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    // type indexes the part colours, the part names and each period's counts alike, so all three
    // must keep the same part order.
    for (int type = 0; type < kStatsTypeCount; ++type) {
        auto* set = new QBarSet(Lang(StatsTypeTextId(type)));
        set->setColor(QColor(kPartColors[type]));
        set->setBorderColor(QColor(kPartColors[type]));
        QList<qreal> values;
        values.reserve(static_cast<qsizetype>(stats.periods.size()));
        for (const PeriodCounts& counts : stats.periods) {
            values.append(counts.counts[type]);
        }
        set->append(values);
        series->append(set);
    }
    chart->addSeries(series);

    QStringList names;
    names.reserve(static_cast<qsizetype>(stats.periods.size()));
    int highest = 0;
    for (const PeriodCounts& counts : stats.periods) {
        names.append(PeriodLabel(counts.start, period));
        highest = std::max(highest, counts.Total());
    }
    auto* periods = new QBarCategoryAxis;
    periods->append(names);
    const auto count = static_cast<int>(names.size());
    // With 13 to 40 bars the names turn upright. With 41 or more, say 52 weeks, the names are
    // hidden and the axis title shows the first and last name instead.
    if (count > kUprightLabels) {
        periods->setLabelsVisible(false);
        periods->setTitleText(QStringLiteral("%1 \u2013 %2").arg(names.front(), names.back()));
    } else if (count > kLevelLabels) {
        periods->setLabelsAngle(-90);
    }
    chart->addAxis(periods, Qt::AlignBottom);
    series->attachAxis(periods);

    auto* records = new QValueAxis;
    records->setLabelFormat(QStringLiteral("%d"));
    // At least 1, so a chart with no records still gets a non-empty range.
    records->setRange(0, std::max(highest, 1));
    records->applyNiceNumbers();
    // Whole records only: no tick between 0 and 1.
    if (records->max() <= 4) {
        records->setRange(0, 4);
        records->setTickCount(5);
    }
    chart->addAxis(records, Qt::AlignLeft);
    series->attachAxis(records);
    return chart;
}

}  // namespace orvix::gui
