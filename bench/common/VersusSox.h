#pragma once
// Our work against a sox command doing the same, one run of each per iteration in the same run,
// so the ratio holds whatever else the machine is doing. Our time is the iteration's manual time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "common/BenchTiming.h"
#include "support/audio/PeerDecoders.h"

namespace orvix::bench {

struct VersusSoxTotals {
    double ours = 0;  // seconds over every iteration
    double sox = 0;
};

// `ours` does our part and returns an error text, or an empty one. Sets the counters ours_s,
// sox_s and ours_per_sox; after a failure the state is skipped with the error and the totals are
// partial.
inline VersusSoxTotals TimeAgainstSox(benchmark::State& state,
                                      const std::function<std::string()>& ours,
                                      const std::string& soxCommand) {
    VersusSoxTotals totals;
    if (!orvix::test::HaveProgram("sox")) {
        state.SkipWithError("sox is not installed");
        return totals;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string error = ours();
        const double oursSeconds = SecondsOf(Clock::now() - start);
        state.SetIterationTime(oursSeconds);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return totals;
        }
        start = Clock::now();
        const int status = orvix::test::RunCommand(soxCommand);
        totals.sox += SecondsOf(Clock::now() - start);
        totals.ours += oursSeconds;
        if (status != 0) {
            state.SkipWithError("sox failed");
            return totals;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = totals.ours / n;
    state.counters["sox_s"] = totals.sox / n;
    state.counters["ours_per_sox"] = totals.ours / totals.sox;
    return totals;
}

}  // namespace orvix::bench
