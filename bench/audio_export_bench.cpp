// WAV export of a one-hour GSM recording (ConvertRecordingToWav: the frames repacked as GSM 6.10
// WAVE) against sox converting the same GSM frames into a GSM 6.10 WAVE (it decodes and encodes
// again), in the same run. Counters: our seconds, sox's seconds, ours / sox and sox / ours, the
// speed against sox (target: at least 20).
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
    std::string soxCommand = "sox -q -t gsm -r 8000 -c 1 " +
                             orvix::test::ShellQuote(r.gsmFrames.string()) + " -e gsm-full-rate " +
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
    state.counters["speed_vs_sox"] = soxTotal / oursTotal;
    state.counters["wav_bytes"] = static_cast<double>(std::filesystem::file_size(ours));
}

}  // namespace

BENCHMARK(BM_ExportGsmHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
