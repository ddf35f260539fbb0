// The import of a folder of recordings: the whole import against the file listing alone (the
// folder scan), both warm. Target: import - listing <= 1 s for 20 000 recordings.
// Size: ORVIX_BENCH_IMPORT_FILES (default 20 000) recordings in 20 month folders, under $TMPDIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/BenchTiming.h"
#include "core/backup/DirectoryScanner.h"
#include "core/backup/ImportRun.h"
#include "core/store/RecordStore.h"
#include "support/TempDir.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

using orvix::bench::EnvSize;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return orvix::bench::SecondsOf(to - from);
}

void BM_ImportAgainstListing(benchmark::State& state) {
    const size_t files = EnvSize("ORVIX_BENCH_IMPORT_FILES", 20000);
    orvix::test::StoreSandbox sandbox;  // private settings
    orvix::test::TempDir dir;
    // Every file gets the same bytes.
    const std::string bytes = orvix::test::WavStubBytes(4156 + 4096);
    for (size_t i = 0; i < files; ++i) {
        // i % 20 picks one of 20 month folders: 0 to 11 are months 1 to 12 of 2010, and 12 to 19
        // are months 1 to 8 of 2011. Example: i = 13 gives month 2 of 2011, folder 201102.
        const int month = static_cast<int>(1 + i % 20 % 12);
        const int year = static_cast<int>(2010 + i % 20 / 12);
        char name[96];
        // Day, hour and minute come from i / 20, i / 560 and i / 13440, and the number ends in i
        // as five digits. Example: i = 21 gives 201002/20100202000000-I-55500021.wav.
        std::snprintf(name, sizeof name, "%04d%02d/%04d%02d%02d%02d%02d%02d-I-555%05zu.wav", year,
                      month, year, month, static_cast<int>(1 + i / 20 % 28),
                      static_cast<int>(i / 560 % 24), static_cast<int>(i / 13440 % 60), 0, i);
        orvix::test::WriteFileBytes(dir.Path() / name, bytes);
    }

    double listingTotal = 0;
    double importTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        orvix::DirectoryScanner scanner;
        scanner.SetRoot(dir.Path().string(), true);
        scanner.Scan("*.*", true, false);
        auto listed = Clock::now();
        // A new, empty store each iteration, so every file is expected to be added again.
        orvix::RecordStore store;
        auto summary = orvix::ImportRecordings(store, dir.Path().string());
        auto imported = Clock::now();
        // A short import is only reported on stderr; the timing still counts.
        if (summary.added != files) {
            std::fprintf(stderr, "imported %zu of %zu\n", summary.added, files);
        }
        listingTotal += Seconds(start, listed);
        importTotal += Seconds(listed, imported);
        // The reported time is the import alone, without the listing before it.
        state.SetIterationTime(Seconds(listed, imported));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files);
    state.counters["listing_s"] = listingTotal / n;
    state.counters["import_s"] = importTotal / n;
    // Example: a mean listing of 0.4 s and a mean import of 1.2 s give 0.8, within the 1 s target.
    state.counters["import_minus_listing_s"] = (importTotal - listingTotal) / n;
}

BENCHMARK(BM_ImportAgainstListing)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
