#pragma once
// Small helpers the benchmarks share: wall-clock seconds, and sizes a run can set from outside.
#include <chrono>
#include <cstddef>
#include <cstdlib>

namespace orvix::bench {

inline double SecondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The positive number in the environment variable `name`, or `fallback`.
inline size_t EnvSize(const char* name, size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atol(value) > 0 ? static_cast<size_t>(std::atol(value))
                                                    : fallback;
}

}  // namespace orvix::bench
