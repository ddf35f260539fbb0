// The statistics page's figures for a 100 000-record card: three years of calls from 5 000
// numbers, one in ten named, with a contact lookup for the rest. Target: at most 200 ms for any
// grouping, with or without a date range.
#include <benchmark/benchmark.h>

#include <string>

#include "core/store/CallStatistics.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kNumbers = 5000;

const orvix::RecordList& Card() {
    static orvix::RecordList records(orvix::RecordListId::kCard);
    static const bool filled = [] {
        constexpr int kTypes[] = {orvix::kCallIncoming, orvix::kCallOutgoing, orvix::kCallMissed,
                                  orvix::kCallIncoming, orvix::kCallOutgoing, orvix::kCallNote,
                                  orvix::kCallMessage,  orvix::kCallTriggered};
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int i = 0; i < kRecords; ++i) {
            auto record = orvix::NewCallRecord();
            record->rawRecord[0] = 1;
            record->valid = 1;
            record->callType = kTypes[next() % 8];
            // Three years, in file order.
            const int day = i * (3 * 365) / kRecords;
            record->startTime.year = static_cast<uint16_t>(2024 + day / 365);
            record->startTime.month = static_cast<uint16_t>(1 + day % 365 / 31 % 12);
            record->startTime.day = static_cast<uint16_t>(1 + day % 28);
            record->callSeconds = static_cast<int32_t>(next() % 900);
            record->recordSeconds = record->callSeconds;
            const std::string number = "0139" + std::to_string(10000000 + next() % kNumbers);
            orvix::SetFieldText(record->number, std::u16string(number.begin(), number.end()));
            if (i % 10 == 0) {
                orvix::SetFieldText(record->name, u"Named caller");
            }
            records.Append(std::move(record));
        }
        return true;
    }();
    (void)filled;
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
