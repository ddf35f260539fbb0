// Parsing a 100 000-record device type 0 CallLog.dat into records and their categories, against
// reading the same file with one read() call. The "x_read" counter is the ratio of the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace {

// The loader must rebuild exactly this many records; each timed run is checked against it.
constexpr int kRecords = 100000;

// Writes the benchmark log once into a temporary folder that lives as long as the object. Call
// types cycle through six values by index: for i = 7 the type is types[1] = 3, not marked since 7
// % 10 != 0, number "1380000007", day 8, hour 7, minute 7.
class CardLogFile {
public:
    CardLogFile() {
        std::string bytes;
        // Reserves 128 bytes per record up front, so the appends below need no reallocation while
        // records are at most that size.
        bytes.reserve(static_cast<size_t>(kRecords) * 128);
        const uint8_t types[] = {2, 3, 4, 5, 7, 8};
        for (int i = 0; i < kRecords; ++i) {
            orvix::test::CardEntry e;
            e.callType = types[i % 6];
            e.mark = i % 10 == 0 ? 1 : 0;
            e.number = e.callType == 5 || e.callType == 7 ? "Memo" : std::to_string(1380000000 + i);
            e.day = 1 + i % 28;
            e.hour = i % 24;
            e.minute = i % 60;
            e.path = orvix::test::RecorderPath(0, e, i % 60);
            auto record = orvix::test::Type0Record(e);
            bytes.append(record.begin(), record.end());
        }
        path_ = dir_.Write("CallLog.dat", bytes).string();
    }
    const std::string& Path() const { return path_; }

private:
    orvix::test::TempDir dir_;
    std::string path_;
};

// Function-local static: the file is written on the first call and then shared by both benchmarks
// and the read baseline.
const CardLogFile& File() {
    static CardLogFile file;
    return file;
}

// One open, one fstat, one read of the whole file.
size_t ReadOnce(const std::string& path, std::vector<char>& buffer) {
    int fd = ::open(path.c_str(), O_RDONLY);
    // Zero-initialized, so a failed fstat leaves a size of 0 and an empty buffer.
    struct stat st {};
    ::fstat(fd, &st);
    buffer.resize(static_cast<size_t>(st.st_size));
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    // A failed or empty read gives 0.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// Computed once through a static lambda: the fastest of 20 whole-file reads. Reads of 3.1, 2.8 and
// 2.9 ms give 2.8 ms.
double BestReadSeconds() {
    static const double best = [] {
        std::vector<char> buffer;
        double seconds = 1e9;
        for (int i = 0; i < 20; ++i) {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ReadOnce(File().Path(), buffer));
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            seconds = std::min(seconds, took.count());
        }
        return seconds;
    }();
    return best;
}

// Sums the category count of every row reported; the counter is atomic, so each += is an atomic
// add.
class CountingEvents : public orvix::LoaderEvents {
public:
    void RowsAdded(std::vector<orvix::PaneRow> rows) override {
        for (const auto& row : rows) {
            placements += static_cast<size_t>(row.categories.Size());
        }
    }
    std::atomic<size_t> placements{0};
};

void BM_SingleRead(benchmark::State& state) {
    std::vector<char> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadOnce(File().Path(), buffer));
    }
    // Uses the buffer size left by the last read as the bytes handled per iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

void BM_ParseIntoRecordsAndCategories(benchmark::State& state) {
    orvix::RecordStore store;
    store.cardLogPath = File().Path();
    // Drive letter 'G' and device type 0, the type the file was written in.
    store.UseCard('G', 0);
    store.readingCard = true;
    CountingEvents events;
    orvix::RecordLoader::Options options;
    options.inlineLoader = true;
    options.rebuildShortLogs = false;
    orvix::RecordLoader loader(store, &events, orvix::SystemVolumes(), options);
    // Keeps the fastest run rather than the mean, so x_read compares best case against best case.
    double best = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        loader.StartLoader();
        loader.WaitForWorkers();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        // The count check and Clear are left out of the timing; the Clear makes each run start
        // from an empty store, which keeps the count check exact.
        state.PauseTiming();
        if (store.cardRecords.Count() != kRecords) {
            state.SkipWithError("records lost");
        }
        store.cardRecords.Clear();
        state.ResumeTiming();
    }
    // A best parse of 40 ms against a best read of 4 ms gives x_read = 10.
    state.counters["x_read"] = best / BestReadSeconds();
    // events accumulates over every run, so dividing by the iterations gives placements per load.
    state.counters["placements"] = static_cast<double>(events.placements) / state.iterations();
}

}  // namespace

BENCHMARK(BM_SingleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIntoRecordsAndCategories)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
