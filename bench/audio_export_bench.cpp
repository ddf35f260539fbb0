// WAV export of a one-hour GSM recording (ConvertRecordingToWav: decode, encode as GSM 6.10
// WAVE, write) against sox writing a GSM WAVE from the same PCM, in the same run. Counters: our
// seconds, sox's seconds and ours / sox (target: at most 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/audio/WavConversion.h"
#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"
#include "support/audio/PeerDecoders.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ExportGsmHour(benchmark::State& state) {
    if (!orvix::test::HaveProgram("sox")) {
        state.SkipWithError("sox is not installed");
        return;
    }
    orvix::test::TempDir dir;
    orvix::test::LongRecordings r = orvix::test::MakeLongRecordings(dir.Path());
    std::string ours = (dir.Path() / "ours.wav").string();
    std::string theirs = (dir.Path() / "sox.wav").string();
    std::string soxCommand = "sox -q -t raw -r 8000 -e signed-integer -b 16 -L -c 1 " +
                             orvix::test::ShellQuote(r.gsmPcm.string()) + " -e gsm-full-rate " +
                             orvix::test::ShellQuote(theirs);
    orvix::RecordingDecoder decoder;
    double oursTotal = 0;
    double soxTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        orvix::ExportStatus status = orvix::ConvertRecordingToWav(r.gsmXtr.string(), ours, decoder);
        double oursSeconds = Seconds(Clock::now() - start);
        state.SetIterationTime(oursSeconds);
        if (status != orvix::ExportStatus::kConverted) {
            state.SkipWithError("export failed");
            return;
        }
        start = Clock::now();
        int soxStatus = orvix::test::RunCommand(soxCommand);
        soxTotal += Seconds(Clock::now() - start);
        oursTotal += oursSeconds;
        if (soxStatus != 0) {
            state.SkipWithError("sox failed");
            return;
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / n;
    state.counters["sox_s"] = soxTotal / n;
    state.counters["ours_per_sox"] = oursTotal / soxTotal;
    state.counters["wav_bytes"] = static_cast<double>(std::filesystem::file_size(ours));
}

}  // namespace

BENCHMARK(BM_ExportGsmHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
