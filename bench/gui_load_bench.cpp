// The desktop program with a 100 000-record card: from the start of the load to the category-1
// list holding every row, with the longest stall of the UI event loop meanwhile (a 5 ms timer's
// largest gap), and sorting those rows by number and by date.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/ProcessSetup.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/RecordRowFormat.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"

namespace {

using namespace orvix;
using namespace orvix::gui;

constexpr int kRecords = 100000;

// CPU time of the calling thread: on a machine shared with other work, a gap in wall time may be
// the scheduler's; a gap in the UI thread's own CPU time is ours.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

class Sandbox {
public:
    Sandbox() {
        std::filesystem::create_directories(dir_.Path() / "home/Config");
        std::filesystem::create_directories(dir_.Path() / "run");
        dir_.Write("home/Config/VeskSet.ini", "[Setting]\nLanguage=English\nBackupPath=" +
                                                  (dir_.Path() / "backup/").string() + "\n");
        setenv("ORVIX_HOME", (dir_.Path() / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_.Path() / "run").c_str(), 1);
        std::string log;
        log.reserve(static_cast<size_t>(kRecords) * 128);
        const uint8_t types[] = {2, 3, 4, 5, 7, 8, 2, 4};
        for (int i = 0; i < kRecords; ++i) {
            orvix::test::CardEntry e;
            e.callType = types[i % 8];
            e.number = std::to_string(13800000000LL + (i * 7919LL) % 100000000LL);
            e.day = 1 + i % 28;
            e.hour = i % 24;
            e.minute = i % 60;
            e.mark = i % 50 == 0 ? 1 : 0;
            e.path = orvix::test::RecorderPath(0, e, i % 60, "I");
            const auto bytes = orvix::test::CardRecord(0, e);
            log.append(bytes.begin(), bytes.end());
        }
        card_ = dir_.Write("card/CallLog.dat", log).parent_path();
        setenv("ORVIX_CARD_DIRS", card_.c_str(), 1);
        SystemVolumes().Rescan();
    }
    ~Sandbox() {
        unsetenv("ORVIX_CARD_DIRS");
        SystemVolumes().Rescan();
    }

private:
    orvix::test::TempDir dir_;
    std::filesystem::path card_;
};

struct Program {
    Program() {
        context = std::make_unique<AppContext>();
        frame = std::make_unique<CMainFrame>(*context);
        frame->resize(1200, 800);
        frame->show();
        frame->Timer10().stop();
        QApplication::processEvents();
    }
    ~Program() {
        frame->close();
        frame.reset();
        context.reset();
    }
    CSortListCtrl* AllList() const { return frame->View()->Pane(1)->List(); }

    std::unique_ptr<AppContext> context;
    std::unique_ptr<CMainFrame> frame;
};

void BM_LoadCardToFirstList(benchmark::State& state) {
    Sandbox sandbox;
    double maxGapMs = 0;
    double maxCpuGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Program program;
        QElapsedTimer sinceTick;
        double gap = 0;
        double cpuGap = 0;
        double lastCpu = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            const double cpu = ThreadCpuMs();
            cpuGap = std::max(cpuGap, cpu - lastCpu);
            lastCpu = cpu;
        });
        state.ResumeTiming();

        ticker.start();
        sinceTick.start();
        lastCpu = ThreadCpuMs();
        program.frame->FireTimer(20);
        while (program.AllList()->GetItemCount() < kRecords || program.context->IsBusy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        state.PauseTiming();
        ticker.stop();
        maxGapMs = std::max(maxGapMs, gap);
        maxCpuGapMs = std::max(maxCpuGapMs, cpuGap);
        state.ResumeTiming();
    }
    state.counters["max_ui_gap_ms"] = maxGapMs;
    state.counters["max_ui_cpu_gap_ms"] = maxCpuGapMs;
}
BENCHMARK(BM_LoadCardToFirstList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SortColumn(benchmark::State& state) {
    Sandbox sandbox;
    Program program;
    program.frame->FireTimer(20);
    while (program.AllList()->GetItemCount() < kRecords || program.context->IsBusy()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    CSortListCtrl* list = program.AllList();
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list->OnColumnClick(column);  // ascending and descending in turn
    }
    state.counters["rows"] = list->GetItemCount();
}
BENCHMARK(BM_SortColumn)
    ->Arg(kColNumber)
    ->Arg(kColStart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    PrepareProcessBeforeApplication();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
