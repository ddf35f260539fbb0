// WAV export of a one-hour GSM recording (ConvertRecordingToWav: the frames repacked as GSM 6.10
// WAVE) against sox converting the same GSM frames into a GSM 6.10 WAVE (it decodes and encodes
// again), in the same run. Counters: our seconds, sox's seconds, ours / sox and sox / ours, the
// speed against sox (target: at least 20).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "common/VersusSox.h"
#include "core/audio/WavConversion.h"
#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"
#include "support/audio/PeerDecoders.h"

namespace {

void BM_ExportGsmHour(benchmark::State& state) {
    orvix::test::TempDir dir;
    orvix::test::LongRecordings r = orvix::test::MakeLongRecordings(dir.Path());
    std::string ours = (dir.Path() / "ours.wav").string();
    std::string theirs = (dir.Path() / "sox.wav").string();
    std::string soxCommand = "sox -q -t gsm -r 8000 -c 1 " +
                             orvix::test::ShellQuote(r.gsmFrames.string()) + " -e gsm-full-rate " +
                             orvix::test::ShellQuote(theirs);
    orvix::RecordingDecoder decoder;
    const orvix::bench::VersusSoxTotals totals = orvix::bench::TimeAgainstSox(
        state,
        [&]() -> std::string {
            return orvix::ConvertRecordingToWav(r.gsmXtr.string(), ours, decoder) ==
                           orvix::ExportStatus::kConverted
                       ? ""
                       : "export failed";
        },
        soxCommand);
    if (state.error_occurred()) {
        return;
    }
    state.counters["speed_vs_sox"] = totals.sox / totals.ours;
    state.counters["wav_bytes"] = static_cast<double>(std::filesystem::file_size(ours));
}

}  // namespace

BENCHMARK(BM_ExportGsmHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
