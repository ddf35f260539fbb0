// Opening a one-hour GSM recording in the player: the time until the waveform is filled and the
// first block is playing, with sox decoding the same frames in the same run for comparison, and
// the longest the UI thread went without handling events meanwhile. Counters: open_s (target
// at most 1 s), sox_s, open_per_sox, ui_stall_ms (the longest gap between two turns of the event
// loop), first_drawn_ms (when the first blocks reached the screen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/BenchTiming.h"
#include "core/audio/CWaveOutPlayer.h"
#include "core/audio/CaptureSink.h"
#include "core/settings/Settings.h"
#include "core/store/CallRecord.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/audio/CWaveformCtrl.h"
#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"
#include "support/audio/PeerDecoders.h"

namespace {

using Clock = std::chrono::steady_clock;

using orvix::bench::SecondsOf;

// The recordings lie in the backup folder: the player finds none outside it or a card.
const orvix::test::LongRecordings& Recordings() {
    static orvix::test::TempDir dir;
    static orvix::test::LongRecordings recordings = [] {
        std::filesystem::create_directories(dir.Path() / "home/Config");
        setenv("ORVIX_HOME", (dir.Path() / "home").c_str(), 1);
        orvix::WriteSettingString("BackupPath", dir.Path().string() + "/");
        return orvix::test::MakeLongRecordings(dir.Path());
    }();
    return recordings;
}

bool AnyWaveform(const QImage& surface) {
    const QRgb green = orvix::gui::CWaveformCtrl::WaveColour().rgb();
    for (int y = 0; y < surface.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        for (int x = 0; x < surface.width(); ++x) {
            if (line[x] == green) {
                return true;
            }
        }
    }
    return false;
}

void BM_OpenGsmHourInPlayer(benchmark::State& state) {
    using orvix::gui::CPlayerPane;
    const auto& r = Recordings();
    orvix::CallRecord record{};
    std::u16string path;
    for (char c : r.gsmXtr.string()) {
        path += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    orvix::SetFieldText(record.filePath, path);

    double openTotal = 0;
    double soxTotal = 0;
    double worstStall = 0;
    double firstDrawnTotal = 0;
    for (auto _ : state) {
        orvix::CWaveOutPlayer engine([] {
            orvix::CaptureSink::Options options;
            options.keepSamples = false;
            return std::make_unique<orvix::CaptureSink>(options);
        });
        engine.Open(orvix::WAVEOUT_PCM16);
        QWidget host;
        host.resize(1020, 180);
        auto* pane = new CPlayerPane(engine, &host);
        pane->setGeometry(0, 0, 1020, 180);
        host.show();
        QApplication::processEvents();

        const auto start = Clock::now();
        pane->LoadRecord(record);
        auto last = Clock::now();
        double stall = SecondsOf(last - start);
        double firstDrawn = -1;
        while (pane->PlayStateValue() != CPlayerPane::PLAY_PLAYING) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto now = Clock::now();
            stall = std::max(stall, SecondsOf(now - last));
            last = now;
            if (firstDrawn < 0 && AnyWaveform(pane->Waveform()->grab().toImage().convertToFormat(
                                      QImage::Format_RGB32))) {
                firstDrawn = SecondsOf(now - start);
            }
            if (SecondsOf(now - start) > 60) {
                state.SkipWithError("the open did not finish");
                return;
            }
            QThread::usleep(200);
        }
        const double open = SecondsOf(Clock::now() - start);
        state.SetIterationTime(open);
        openTotal += open;
        worstStall = std::max(worstStall, stall);
        firstDrawnTotal += firstDrawn;

        const auto soxStart = Clock::now();
        const int status = orvix::test::RunCommand("sox -q -t gsm -r 8000 -c 1 " +
                                                   orvix::test::ShellQuote(r.gsmFrames.string()) +
                                                   " -t raw -e signed-integer -b 16 -L /dev/null");
        soxTotal += SecondsOf(Clock::now() - soxStart);
        if (status != 0) {
            state.SkipWithError("sox failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_s"] = openTotal / n;
    state.counters["sox_s"] = soxTotal / n;
    state.counters["open_per_sox"] = openTotal / soxTotal;
    state.counters["ui_stall_ms"] = worstStall * 1000;
    state.counters["first_drawn_ms"] = firstDrawnTotal / n * 1000;
}

}  // namespace

BENCHMARK(BM_OpenGsmHourInPlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
