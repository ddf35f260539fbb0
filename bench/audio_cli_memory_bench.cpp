// Peak memory of orvix-cli info, decode and export-wav on a one-hour GSM recording, each run as a
// program. Counters: the run's peak resident size (peak_mb), that of `orvix-cli --version` for
// reference (idle_mb) and the recording's size (file_mb). Target: the peak does not grow with the
// recording, a few MB above idle.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliPeakMemory.h"
#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
    Fixture()
        : recording(orvix::test::MakeLongRecordings(dir.Path()).gsmXtr), out(dir.Path() / "out") {
        fs::create_directory(out);
        // Making the recording took memory a child would start with.
        ::malloc_trim(0);
    }
    orvix::test::TempDir dir;
    fs::path recording;
    fs::path out;
};

const Fixture& Hour() {
    static const Fixture fixture;
    return fixture;
}

void PeakOf(benchmark::State& state, const std::vector<std::string>& args) {
    const orvix::test::CliUsage idle = orvix::test::MeasureCli({"--version"});
    orvix::test::CliUsage run;
    for (auto _ : state) {
        run = orvix::test::MeasureCli(args);
        if (!run.ok) {
            state.SkipWithError("orvix-cli failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_mb"] = static_cast<double>(run.peakKilobytes) / 1024.0;
    state.counters["idle_mb"] = static_cast<double>(idle.peakKilobytes) / 1024.0;
    state.counters["file_mb"] = static_cast<double>(fs::file_size(Hour().recording)) / 1048576.0;
}

void BM_InfoPeakMemory(benchmark::State& state) {
    PeakOf(state, {"info", Hour().recording.string()});
}

void BM_DecodePeakMemory(benchmark::State& state) {
    PeakOf(state, {"decode", Hour().recording.string(), (Hour().out / "hour.raw").string()});
}

void BM_ExportWavPeakMemory(benchmark::State& state) {
    PeakOf(state, {"export-wav", Hour().recording.string(), "--to", Hour().out.string()});
}

}  // namespace

BENCHMARK(BM_InfoPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DecodePeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportWavPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
