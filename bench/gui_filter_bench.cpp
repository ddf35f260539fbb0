// The filter box of a record list with 100 000 rows, typed into as a user does: one word letter by
// letter, a second word, then erased again, each keystroke followed by the repaint it causes.
// first_ms is the first keystroke; the other counters are over the keystrokes after it. With
// idle:0 the typing starts the moment the rows are in, before any search text is made, so records
// are read in place; with idle:1 the list has made its search texts first (prepare_ms). Wall and
// UI-thread CPU time are both given: on a shared machine the wall time also holds other programs'
// turns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/ThreadCpu.h"
#include "core/settings/Settings.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/ViewContext.h"

namespace {

using namespace orvix;
using namespace orvix::gui;
using orvix::bench::ThreadCpuMs;

constexpr int kRecords = 100000;

std::vector<std::unique_ptr<CallRecord>> MakeRecords() {
    const char16_t* const names[] = {u"Anna Berg", u"Ben Okafor", u"张伟", u"محمد علي",
                                     u"",          u"Zoë Müller", u"",     u"Li Na"};
    std::vector<std::unique_ptr<CallRecord>> records;
    records.reserve(kRecords);
    uint32_t seed = 12345;
    for (int i = 0; i < kRecords; ++i) {
        auto r = std::make_unique<CallRecord>();
        seed = seed * 1103515245u + 12345u;
        r->index = i;
        r->rawRecord[0] = 1;
        r->valid = 1;
        r->callType = kCallIncoming + static_cast<int32_t>(seed % 3);
        r->startTime = {static_cast<uint16_t>(2020 + i % 6),
                        static_cast<uint16_t>(1 + i % 12),
                        0,
                        static_cast<uint16_t>(1 + i % 28),
                        static_cast<uint16_t>(i % 24),
                        static_cast<uint16_t>(i % 60),
                        static_cast<uint16_t>((i * 7) % 60),
                        0};
        const std::string digits = std::to_string(1000000000ull + (seed % 900000000ull) * 7);
        const std::u16string number =
            (i % 3 == 0 ? u"+86 " : u"0") + std::u16string(digits.begin(), digits.end());
        SetFieldText(r->number, number);
        SetFieldText(r->name, names[i % std::size(names)]);
        r->callSeconds = static_cast<int32_t>(seed % 600);
        records.push_back(std::move(r));
    }
    return records;
}

void BM_FilterKeystrokes(benchmark::State& state) {
    SetCurrentLanguage(kEnglish);
    const auto records = MakeRecords();
    std::vector<CallRecord*> values;
    values.reserve(records.size());
    for (const auto& r : records) {
        values.push_back(r.get());
    }
    const bool idle = state.range(0) != 0;
    const QString script[] = {"1",      "13",    "138",  "138 ", "138 a", "138 an", "138 ann",
                              "138 an", "138 a", "138 ", "138",  "13",    "1",      ""};
    double prepareMs = 0;
    double prepareCpuMs = 0;
    double sliceMaxMs = 0;
    double sliceMaxCpuMs = 0;
    double firstMs = 0;
    double firstCpuMs = 0;
    double maxMs = 0;
    double maxCpuMs = 0;
    double sumMs = 0;
    double sumCpuMs = 0;
    int strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ViewContext context;
        auto pane = std::make_unique<CRecordListPane>(context);
        pane->resize(900, 600);
        pane->show();
        // Shown and laid out first, so that the slices below are not charged with it.
        QApplication::processEvents();
        pane->AppendRecords(values, false);
        if (idle) {
            QElapsedTimer prepareWall;
            prepareWall.start();
            const double prepareCpu = ThreadCpuMs();
            while (!pane->SearchTextsReady()) {
                QElapsedTimer wall;
                wall.start();
                const double cpu = ThreadCpuMs();
                QApplication::processEvents();
                sliceMaxMs = std::max(sliceMaxMs, static_cast<double>(wall.nsecsElapsed()) / 1e6);
                sliceMaxCpuMs = std::max(sliceMaxCpuMs, ThreadCpuMs() - cpu);
            }
            prepareMs = std::max(prepareMs, static_cast<double>(prepareWall.nsecsElapsed()) / 1e6);
            prepareCpuMs = std::max(prepareCpuMs, ThreadCpuMs() - prepareCpu);
        }
        state.ResumeTiming();
        bool first = true;
        for (const QString& text : script) {
            QElapsedTimer wall;
            wall.start();
            const double cpu = ThreadCpuMs();
            pane->FilterBox()->setText(text);
            QApplication::processEvents();
            const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
            const double cpuMs = ThreadCpuMs() - cpu;
            if (first) {
                firstMs = std::max(firstMs, ms);
                firstCpuMs = std::max(firstCpuMs, cpuMs);
                first = false;
                continue;
            }
            maxMs = std::max(maxMs, ms);
            maxCpuMs = std::max(maxCpuMs, cpuMs);
            sumMs += ms;
            sumCpuMs += cpuMs;
            ++strokes;
        }
        benchmark::DoNotOptimize(pane->ShownCount());
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
    if (idle) {
        state.counters["prepare_ms"] = prepareMs;
        state.counters["prepare_cpu_ms"] = prepareCpuMs;
        state.counters["slice_max_ms"] = sliceMaxMs;
        state.counters["slice_max_cpu_ms"] = sliceMaxCpuMs;
    }
    state.counters["first_ms"] = firstMs;
    state.counters["first_cpu_ms"] = firstCpuMs;
    state.counters["max_ms"] = maxMs;
    state.counters["max_cpu_ms"] = maxCpuMs;
    state.counters["mean_ms"] = strokes > 0 ? sumMs / strokes : 0;
    state.counters["mean_cpu_ms"] = strokes > 0 ? sumCpuMs / strokes : 0;
}
BENCHMARK(BM_FilterKeystrokes)
    ->ArgName("idle")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
