// The statistics page's figures for a 100 000-record card: three years of calls from 5 000
// numbers, one in ten named, with a contact lookup for the rest. Target: at most 200 ms for any
// grouping, with or without a date range.
#include <benchmark/benchmark.h>

#include "core/store/CallStatistics.h"
#include "support/store/SampleCalls.h"

namespace {

const orvix::RecordList& Card() {
    static orvix::RecordList records(orvix::RecordListId::kCard);
    if (records.Empty()) {
        orvix::test::AppendSampleCalls(records, 100000, 5000);
    }
    return records;
}

void BM_CallStatistics(benchmark::State& state) {
    const orvix::RecordList& card = Card();
    orvix::StatisticsOptions options;
    options.period = static_cast<orvix::StatsPeriod>(state.range(0));
    if (state.range(1) != 0) {
        options.from = orvix::CalendarDate{2025, 3, 1};
        options.to = orvix::CalendarDate{2026, 2, 28};
    }
    const orvix::NameLookup lookup = [](std::u16string_view number) {
        return std::u16string(u"Contact ") + std::u16string(number.substr(number.size() - 4));
    };
    size_t periods = 0;
    for (auto _ : state) {
        const orvix::CallStatistics stats = orvix::ComputeCallStatistics(card, options, lookup);
        periods = stats.periods.size();
        benchmark::DoNotOptimize(stats.talkSeconds);
    }
    state.counters["periods"] = static_cast<double>(periods);
}
// Arguments: grouping (0 day, 1 week, 2 month), date range on.
BENCHMARK(BM_CallStatistics)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
