// The desktop program with a large card. BM_LoadCardToFirstList: from the start of the load until
// every pane holds its rows and the program is no longer busy, with the longest stall of the UI
// thread meanwhile (the largest gap in its CPU time between two ticks of a 5 ms timer, and the
// wall-clock gap). BM_SortColumn: sorting those rows by one column. BM_CardInsertedToLoaded: the
// load as a user sees it, from the card's mount to the progress window closing (the card is a
// folder; a fake mount table changes as the kernel's does on a mount, and the program's volume
// watch notices it); with recordings on the card, also until every row shows the length read
// from its file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/ThreadCpu.h"
#include "core/platform/VolumeTable.h"
#include "core/store/RecordCategory.h"
#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CardWatch.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/device/VolumeWatch.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/RecordRowFormat.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace {

using namespace orvix;
using namespace orvix::gui;
using orvix::bench::ThreadCpuMs;

constexpr int kRecords = 100000;
constexpr int kRecordingsCard = 2000;
constexpr const char* kRootOnly = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
constexpr const char* kCardMount = "40 22 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw\n";

// Resident memory of the process.
double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The settings folder and a card folder of `records` records; with `recordings`, each record's
// recording exists on the card with a length the card log does not give. The card is not seen
// until Insert().
class Sandbox {
public:
    Sandbox(int records, bool recordings) {
        std::filesystem::create_directories(dir_.Path() / "home/Config");
        std::filesystem::create_directories(dir_.Path() / "run");
        dir_.Write("home/Config/VeskSet.ini", "[Setting]\nLanguage=English\nBackupPath=" +
                                                  (dir_.Path() / "backup/").string() + "\n");
        setenv("ORVIX_HOME", (dir_.Path() / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_.Path() / "run").c_str(), 1);
        std::string log;
        log.reserve(static_cast<size_t>(records) * 128);
        const uint8_t types[] = {2, 3, 4, 5, 7, 8, 2, 4};
        for (int i = 0; i < records; ++i) {
            orvix::test::CardEntry e;
            e.callType = recordings ? 2 : types[i % 8];
            e.number = std::to_string(13800000000LL + (i * 7919LL) % 100000000LL);
            e.day = 1 + i % 28;
            e.hour = i % 24;
            e.minute = i % 60;
            e.mark = i % 50 == 0 ? 1 : 0;
            e.path = orvix::test::RecorderPath(0, e, i % 60, "I");
            if (recordings) {
                e.recordSeconds = 0;
                std::string relative = e.path;
                std::replace(relative.begin(), relative.end(), '\\', '/');
                const auto file = dir_.Path() / "card" / relative;
                std::filesystem::create_directories(file.parent_path());
                orvix::test::WriteFileBytes(file,
                                            orvix::test::WavStubBytes(60 + 1625 * (1 + i % 90)));
            }
            const auto bytes = orvix::test::CardRecord(0, e);
            log.append(bytes.begin(), bytes.end());
        }
        card_ = dir_.Write("card/CallLog.dat", log).parent_path();
        dir_.Write("mountinfo", kRootOnly);
    }
    ~Sandbox() { Remove(); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void Insert() {
        setenv("ORVIX_CARD_DIRS", card_.c_str(), 1);
        SystemVolumes().Rescan();
        dir_.Write("mountinfo", std::string(kRootOnly) + kCardMount);
    }
    void Remove() {
        unsetenv("ORVIX_CARD_DIRS");
        SystemVolumes().Rescan();
        dir_.Write("mountinfo", kRootOnly);
    }
    std::filesystem::path MountTable() const { return dir_.Path() / "mountinfo"; }

private:
    orvix::test::TempDir dir_;
    std::filesystem::path card_;
};

struct Program {
    // Without `watch` the timers are stopped and the test drives the load itself.
    explicit Program(bool watch = false) {
        context = std::make_unique<AppContext>();
        frame = std::make_unique<CMainFrame>(*context);
        frame->resize(1200, 800);
        frame->show();
        if (!watch) {
            frame->Watch().CancelStartupLoad();
        }
        QApplication::processEvents();
    }
    ~Program() {
        frame->close();
        frame.reset();
        context.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    CSortListCtrl* AllList() const { return frame->View()->Pane(1)->List(); }
    void WaitUntilIdle() const {
        while (context->IsBusy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // Every pane holds a row for each record of its category.
    bool PanesComplete() const {
        std::array<int, 10> expected{};
        for (const auto& record : context->store.CurrentRecordList()) {
            if (record && record->rawRecord[0] == 1) {
                for (int category : CategoriesOf(*record)) {
                    if (category >= 1 && category <= 9) {
                        ++expected[category];
                    }
                }
            }
        }
        for (int category = 1; category <= 9; ++category) {
            if (frame->View()->Pane(category)->List()->GetItemCount() != expected[category]) {
                return false;
            }
        }
        return expected[1] > 0;
    }

    std::unique_ptr<AppContext> context;
    std::unique_ptr<CMainFrame> frame;
};

// Largest gaps between ticks of a 5 ms timer on the UI thread, in wall time and in its CPU time.
class StallWatch {
public:
    StallWatch() {
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            wallGap_ = std::max(wallGap_, sinceTick_.nsecsElapsed() / 1e6);
            sinceTick_.restart();
            const double cpu = ThreadCpuMs();
            cpuGap_ = std::max(cpuGap_, cpu - lastCpu_);
            lastCpu_ = cpu;
        });
    }
    void Start() {
        ticker_.start();
        sinceTick_.start();
        lastCpu_ = ThreadCpuMs();
    }
    void Stop() { ticker_.stop(); }
    double WallGap() const { return wallGap_; }
    double CpuGap() const { return cpuGap_; }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    double wallGap_ = 0;
    double cpuGap_ = 0;
    double lastCpu_ = 0;
};

void BM_LoadCardToFirstList(benchmark::State& state) {
    Sandbox sandbox(kRecords, false);
    sandbox.Insert();
    double maxGapMs = 0;
    double maxCpuGapMs = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        StallWatch watch;
        const double residentBefore = ResidentBytes();
        state.ResumeTiming();

        watch.Start();
        program->frame->Watch().LookForCardNow();
        while (program->AllList()->GetItemCount() < kRecords || program->context->IsBusy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        state.PauseTiming();
        watch.Stop();
        if (!program->PanesComplete()) {
            state.SkipWithError("a pane lacks rows");
        }
        if (growth == 0) {
            // The records and every pane's rows; later rounds reuse memory the first one freed.
            growth = ResidentBytes() - residentBefore;
        }
        maxGapMs = std::max(maxGapMs, watch.WallGap());
        maxCpuGapMs = std::max(maxCpuGapMs, watch.CpuGap());
        program.reset();
        state.ResumeTiming();
    }
    state.counters["max_ui_gap_ms"] = maxGapMs;
    state.counters["max_ui_cpu_gap_ms"] = maxCpuGapMs;
    state.counters["resident_growth_bytes_per_record"] = growth / kRecords;
}
BENCHMARK(BM_LoadCardToFirstList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SortColumn(benchmark::State& state) {
    Sandbox sandbox(kRecords, false);
    sandbox.Insert();
    Program program;
    program.frame->Watch().LookForCardNow();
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
    ->Arg(kColType)
    ->Arg(kColRecordLength)
    ->Arg(kColPath)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

// When a window was first shown and then hidden, however quickly the two follow each other.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget* window, const QElapsedTimer& clock) : clock_(clock) {
        window->installEventFilter(this);
    }
    double ShownAt() const { return shownAt_; }
    double HiddenAt() const { return hiddenAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shownAt_ < 0) {
            shownAt_ = clock_.nsecsElapsed() / 1e6;
        } else if (event->type() == QEvent::Hide && shownAt_ >= 0 && hiddenAt_ < 0) {
            hiddenAt_ = clock_.nsecsElapsed() / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
    double shownAt_ = -1;
    double hiddenAt_ = -1;
};

// Arg: the card's records; recordings exist for the small card only.
void BM_CardInsertedToLoaded(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const bool recordings = records == kRecordingsCard;
    Sandbox sandbox(records, recordings);
    double pickupMs = 0;
    double factsMs = 0;
    double maxCpuGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(true);
        // Started as a user starts it: the backups load, then the card watch runs.
        while (program->frame->Watch().StartupLoadPending() || program->context->IsBusy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The program's volume watch, told of the fake table's changes.
        VolumeWatch mounts(sandbox.MountTable(), false);
        QObject::connect(&mounts, &VolumeWatch::VolumesChanged,
                         program->frame->findChild<VolumeWatch*>(), &VolumeWatch::VolumesChanged);
        QElapsedTimer clock;
        ShowWatch shown(program->context->progressDialog, clock);
        StallWatch watch;
        state.ResumeTiming();

        clock.start();
        watch.Start();
        sandbox.Insert();
        while (shown.HiddenAt() < 0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        state.PauseTiming();
        const double shownAt = shown.ShownAt();
        const double closedAt = clock.nsecsElapsed() / 1e6;
        if (recordings) {
            // Every row shows the length read from its file.
            const CSortListCtrl* list = program->AllList();
            for (;;) {
                bool all = list->GetItemCount() == records;
                for (int row = 0; all && row < list->GetItemCount(); ++row) {
                    const auto* record = list->RecordAt(row);
                    all = program->context->fileInfo.Cached(*record) != nullptr;
                }
                if (all) {
                    break;
                }
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            factsMs = std::max(factsMs, clock.nsecsElapsed() / 1e6 - closedAt);
        }
        watch.Stop();
        pickupMs = std::max(pickupMs, shownAt);
        maxCpuGapMs = std::max(maxCpuGapMs, watch.CpuGap());
        program->WaitUntilIdle();
        if (!program->PanesComplete()) {
            state.SkipWithError("a pane lacks rows");
        }
        sandbox.Remove();
        program.reset();
        state.ResumeTiming();
    }
    state.counters["max_pickup_ms"] = pickupMs;
    if (recordings) {
        state.counters["max_lengths_after_close_ms"] = factsMs;
    }
    state.counters["max_ui_cpu_gap_ms"] = maxCpuGapMs;
}
BENCHMARK(BM_CardInsertedToLoaded)
    ->Arg(kRecords)
    ->Arg(kRecordingsCard)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
