// A backup run (copy) of a card's recordings into an empty store, against `cp -a` copying the same
// card folder, timed in the same iteration. The backup ends durable (it flushes the store), so cp
// is followed by `sync -f` of its copy. Counters: backup_s, cp_s, ratio (backup / cp) and
// peak_rss_MB, the process's peak memory (the card's records are held in memory too).
//
// Size: ORVIX_BENCH_CARD_FILES recordings (default 200) of ORVIX_BENCH_FILE_KB kilobytes each
// (default 512), under $TMPDIR. The full card of 2 000 recordings, about 1 GB:
//   ORVIX_BENCH_CARD_FILES=2000 ./backup_copy_bench
// Both sides start after a sync, with the card's files in the page cache; they take turns at
// going first. ratio compares the means, ratio_best the fastest iteration of each side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/BenchTiming.h"
#include "core/backup/BackupRun.h"
#include "support/backup/BackupSandbox.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using orvix::bench::EnvSize;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return orvix::bench::SecondsOf(to - from);
}

void FillCard(orvix::test::BackupSandbox& box, size_t files, size_t bytes) {
    for (size_t i = 0; i < files; ++i) {
        orvix::test::CardRecordEntry entry;
        entry.day = static_cast<int>(1 + i % 28);
        entry.hour = static_cast<int>(i / 28 % 24);
        entry.minute = static_cast<int>(i / (size_t{28} * 24) % 60);
        entry.number = u"5551234";
        char path[64];
        std::snprintf(path, sizeof path, "201108\\201108%02d%02d%02d15-I-5551234.wav", entry.day,
                      entry.hour, entry.minute);
        entry.relativePath = path;
        entry.recording = orvix::test::RecordingBytes(bytes, static_cast<char>(i));
        box.AddCardRecord(entry);
    }
}

double TimeBackup(orvix::test::BackupSandbox& box) {
    orvix::BackupRunSettings settings = box.Settings(false);
    orvix::CardRecordsSource source(box.Store().cardRecords);
    auto start = Clock::now();
    auto summary = orvix::RunBackup(settings, source);
    auto end = Clock::now();
    if (summary.appended != box.Store().cardRecords.Count()) {
        std::fprintf(stderr, "backup appended %zu of %zu\n", summary.appended,
                     box.Store().cardRecords.Count());
    }
    return Seconds(start, end);
}

double TimeCp(const fs::path& from, const fs::path& to) {
    std::string command =
        "cp -a '" + from.string() + "' '" + to.string() + "' && sync -f '" + to.string() + "'";
    auto start = Clock::now();
    int status = std::system(command.c_str());
    auto end = Clock::now();
    if (status != 0) {
        std::fprintf(stderr, "cp failed\n");
    }
    return Seconds(start, end);
}

void BM_BackupAgainstCp(benchmark::State& state) {
    const size_t files = EnvSize("ORVIX_BENCH_CARD_FILES", 200);
    const size_t bytes = EnvSize("ORVIX_BENCH_FILE_KB", 512) * 1024;
    orvix::test::BackupSandbox box;
    FillCard(box, files, bytes);
    const fs::path store = box.StoreRoot().parent_path();
    const fs::path cpTarget = box.Sandbox().Root() / "cp-copy";

    double backupTotal = 0;
    double cpTotal = 0;
    double backupBest = 1e9;
    double cpBest = 1e9;
    bool backupFirst = true;
    for (auto _ : state) {
        fs::remove_all(store);
        fs::remove_all(cpTarget);
        box.Store().backupRecords.Clear();
        ::sync();
        double backup = 0;
        double cp = 0;
        if (backupFirst) {
            backup = TimeBackup(box);
            ::sync();
            cp = TimeCp(box.Card(), cpTarget);
        } else {
            cp = TimeCp(box.Card(), cpTarget);
            ::sync();
            backup = TimeBackup(box);
        }
        backupFirst = !backupFirst;
        backupTotal += backup;
        cpTotal += cp;
        backupBest = std::min(backupBest, backup);
        cpBest = std::min(cpBest, cp);
        state.SetIterationTime(backup);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files);
    state.counters["MB"] = static_cast<double>(files * bytes) / 1e6;
    state.counters["backup_s"] = backupTotal / n;
    state.counters["cp_s"] = cpTotal / n;
    state.counters["ratio"] = backupTotal / cpTotal;
    // The fastest of each side: less disturbed by other work on a shared machine.
    state.counters["ratio_best"] = backupBest / cpBest;
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    fs::remove_all(store);
    fs::remove_all(cpTarget);
}

BENCHMARK(BM_BackupAgainstCp)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
