// The statistics page for a 100 000-record card, as the user meets it: the figures made, the
// chart and tables built and the page painted, for each grouping (three years: about 1 100 days,
// 160 weeks, 36 months) on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include "gui/stats/CStatsPage.h"
#include "gui/views/ViewContext.h"
#include "support/store/SampleCalls.h"

namespace {

void BM_StatsPageShowsFigures(benchmark::State& state) {
    orvix::gui::ViewContext context;
    context.store.ShowCard(0);
    orvix::test::AppendSampleCalls(context.store.cardRecords, 100000, 5000);
    orvix::gui::CStatsPage page(context);
    page.PeriodChoice()->setCurrentIndex(static_cast<int>(state.range(0)));
    page.resize(640, 540);
    page.show();
    for (auto _ : state) {
        page.Refresh();
        page.repaint();
    }
    state.counters["periods"] = static_cast<double>(page.Figures().periods.size());
}
// Argument: grouping (0 day, 1 week, 2 month).
BENCHMARK(BM_StatsPageShowsFigures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
