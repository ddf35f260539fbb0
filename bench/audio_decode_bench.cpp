// Decoding a one-hour recording to PCM against sox decoding the same data in the same run, through
// the player's decode job: on two threads as for the waveform, and on one as the one stream the
// player plays (the same libgsm as sox, so about even). Counters: our seconds, sox's seconds and
// ours / sox (targets: GSM at most 1 s, ours / sox at most 1).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "common/VersusSox.h"
#include "core/audio/DecodeJob.h"
#include "core/audio/RecordingFile.h"
#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"
#include "support/audio/PeerDecoders.h"

namespace {

const orvix::test::LongRecordings& Recordings() {
    static orvix::test::TempDir dir;
    static orvix::test::LongRecordings recordings = orvix::test::MakeLongRecordings(dir.Path());
    return recordings;
}

// Reads the file and decodes every block as the player opens it: the waveform's two threads, or
// one stream as the player plays and `orvix-cli decode` writes.
size_t DecodeWhole(const std::filesystem::path& path, int threads) {
    auto file = std::make_shared<orvix::RecordingFile>();
    if (file->Open(path.string()) != orvix::RecordingFile::OpenResult::kOk) {
        return 0;
    }
    std::atomic<size_t> count{0};
    orvix::DecodeJob job;
    job.Start(file, threads, [&](int64_t, const int16_t* samples, int n) {
        benchmark::DoNotOptimize(samples);
        count += static_cast<size_t>(n);
    });
    job.Join();
    return count;
}

void CompareWithSox(benchmark::State& state, const std::filesystem::path& ours, int threads,
                    const std::string& soxInput) {
    orvix::bench::TimeAgainstSox(
        state,
        [&]() -> std::string {
            return DecodeWhole(ours, threads) < size_t{3600} * 8000 ? "decoded too few samples"
                                                                    : "";
        },
        "sox -q " + soxInput + " -t raw -e signed-integer -b 16 -L /dev/null");
}

void BM_DecodeGsmHour(benchmark::State& state) {
    const auto& r = Recordings();
    CompareWithSox(state, r.gsmXtr, static_cast<int>(state.range(0)),
                   "-t gsm -r 8000 -c 1 " + orvix::test::ShellQuote(r.gsmFrames.string()));
}

void BM_DecodeImaAdpcmHour(benchmark::State& state) {
    const auto& r = Recordings();
    CompareWithSox(state, r.imaXtr, static_cast<int>(state.range(0)),
                   orvix::test::ShellQuote(r.imaWav.string()));
}

}  // namespace

// Argument: decoding threads (2 as for the waveform, 1 for the one stream the player plays).
BENCHMARK(BM_DecodeGsmHour)
    ->Arg(2)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DecodeImaAdpcmHour)
    ->Arg(2)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
