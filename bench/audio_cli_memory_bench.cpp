// Peak memory of orvix-cli info, decode and export-wav on a one-hour GSM recording, each run as a
// program. Counters: the run's peak resident size (peak_mb), that of `orvix-cli --version` for
// reference (idle_mb) and the recording's size (file_mb). Target: the peak does not grow with the
// recording, a few MB above idle.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/audio/LongRecordings.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    double peakMegabytes = 0;
    double seconds = 0;
};

// A plain fork starts the child at this process's present size, the same for every run.
Run RunCli(const std::vector<std::string>& args) {
    const std::string program = std::string(ORVIX_BIN_DIR) + "/orvix-cli";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    Run run;
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return run;
}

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
    const Run idle = RunCli({"--version"});
    Run run;
    for (auto _ : state) {
        run = RunCli(args);
        if (!run.ok) {
            state.SkipWithError("orvix-cli failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_mb"] = run.peakMegabytes;
    state.counters["idle_mb"] = idle.peakMegabytes;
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
