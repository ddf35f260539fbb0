// `orvix-cli decode` of a one-hour recording, run as a program, against sox decoding the same
// audio to a raw file, in the same run. Counters: our seconds, sox's seconds and ours / sox
// (targets: GSM at most 0.6, IMA ADPCM at most 1.0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"
#include "support/audio/PeerDecoders.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvix::test::ShellQuote;

// dir is declared before recordings, and members are built in declaration order, so the temporary
// folder exists before MakeLongRecordings writes into it.
struct Fixture {
    Fixture() : recordings(orvix::test::MakeLongRecordings(dir.Path())) {}
    orvix::test::TempDir dir;
    orvix::test::LongRecordings recordings;
};

// The function-local static builds the hour-long recordings once, on first use, for both
// benchmarks, and keeps the folder until the program exits.
const Fixture& Hour() {
    static const Fixture fixture;
    return fixture;
}

// Wall time of the whole command, returned even when it fails; ok is true only for exit status 0.
double TimeOf(const std::string& command, bool& ok) {
    const auto start = Clock::now();
    ok = orvix::test::RunCommand(command) == 0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration runs our decoder and then sox. Both write into the fixture's folder and overwrite
// their output every time.
void CompareWithSox(benchmark::State& state, const std::filesystem::path& recording,
                    const std::string& soxInput) {
    if (!orvix::test::HaveProgram("sox")) {
        state.SkipWithError("sox is not installed");
        return;
    }
    const std::string ours = ShellQuote(std::string(ORVIX_BIN_DIR) + "/orvix-cli") + " decode " +
                             ShellQuote(recording.string()) + " " +
                             ShellQuote((Hour().dir.Path() / "ours.raw").string());
    const std::string sox = "sox -q " + soxInput + " -t raw -e signed-integer -b 16 -L " +
                            ShellQuote((Hour().dir.Path() / "sox.raw").string());
    double oursTotal = 0;
    double soxTotal = 0;
    for (auto _ : state) {
        bool ok = false;
        const double oursSeconds = TimeOf(ours, ok);
        // Only our run becomes the iteration's manual time, and it is set before the failure
        // check.
        state.SetIterationTime(oursSeconds);
        if (!ok) {
            state.SkipWithError("orvix-cli failed");
            return;
        }
        // ok is reused, so it now holds sox's result.
        soxTotal += TimeOf(sox, ok);
        oursTotal += oursSeconds;
        if (!ok) {
            state.SkipWithError("sox failed");
            return;
        }
    }
    // Reached only when no iteration failed. Example: 5 iterations, 3 s ours and 6 s sox in all,
    // give ours_s 0.6, sox_s 1.2 and ours_per_sox 0.5.
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / n;
    state.counters["sox_s"] = soxTotal / n;
    state.counters["ours_per_sox"] = oursTotal / soxTotal;
}

void BM_CliDecodeGsmHour(benchmark::State& state) {
    // The raw GSM frames have no header, so sox is told their type, rate and channels. The IMA WAV
    // file describes itself.
    CompareWithSox(state, Hour().recordings.gsmXtr,
                   "-t gsm -r 8000 -c 1 " + ShellQuote(Hour().recordings.gsmFrames.string()));
}

void BM_CliDecodeImaAdpcmHour(benchmark::State& state) {
    CompareWithSox(state, Hour().recordings.imaXtr, ShellQuote(Hour().recordings.imaWav.string()));
}

}  // namespace

BENCHMARK(BM_CliDecodeGsmHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CliDecodeImaAdpcmHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
