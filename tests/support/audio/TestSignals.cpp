#include "support/audio/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvix::test {

std::vector<int16_t> Tone(double frequency, int samples, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        out[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 8000.0)));
    }
    return out;
}

std::vector<int16_t> Sweep(double fromHz, double toHz, int samples, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    double duration = samples / 8000.0;
    double k = std::log(toHz / fromHz) / duration;
    for (int i = 0; i < samples; ++i) {
        double t = i / 8000.0;
        double phase = 2 * std::numbers::pi * fromHz * (std::exp(k * t) - 1) / k;
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    }
    return out;
}

double SnrDb(const std::vector<int16_t>& expected, const std::vector<int16_t>& actual) {
    size_t n = std::min(expected.size(), actual.size());
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < n; ++i) {
        double e = expected[i];
        double d = e - actual[i];
        signal += e * e;
        noise += d * d;
    }
    if (noise == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(signal / noise);
}

}  // namespace orvix::test
