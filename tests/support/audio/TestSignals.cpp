/*
 * Makes and measures test audio at 8000 samples per second. Tone and Sweep write rounded sine
 * samples, SnrDb compares a decoded copy with its source, and DominantFrequency finds the
 * strongest whole-hertz frequency. The functions share no state and can be called in any order.
 */
#include "support/audio/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvix::test {

std::vector<int16_t> Tone(double frequency, int samples, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        // Sample i falls at time i/8000 s, so a 1000 Hz tone repeats every 8 samples.
        out[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 8000.0)));
    }
    return out;
}

std::vector<int16_t> Sweep(double fromHz, double toHz, int samples, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    double duration = samples / 8000.0;
    // k is the growth rate of the instantaneous frequency fromHz·e^(kt), which reaches toHz at t =
    // duration; the phase is its integral, 2π·fromHz·(e^(kt)−1)/k. For example, 100 to 400 Hz over
    // 8000 samples gives k = ln 4 ≈ 1.386 per second.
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
    // Only the common length is compared, so extra samples on either side are ignored.
    size_t n = std::min(expected.size(), actual.size());
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < n; ++i) {
        double e = expected[i];
        double d = e - actual[i];
        signal += e * e;
        noise += d * d;
    }
    // Identical inputs, two empty ones included, have no noise and give infinity instead of a
    // division by zero.
    if (noise == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(signal / noise);
}

double DominantFrequency(const std::vector<int16_t>& samples) {
    double best = 0;
    double bestPower = -1;
    // Runs a Goertzel recurrence at each of the 2901 whole frequencies, each one a pass over all
    // the samples; the strict comparison below keeps the lower frequency on a tie.
    for (int f = 100; f <= 3000; ++f) {
        const double coeff = 2 * std::cos(2 * std::numbers::pi * f / 8000.0);
        double s1 = 0;
        double s2 = 0;
        for (int16_t x : samples) {
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // This is the squared magnitude of the frequency-f term after the last sample; because
        // bestPower starts at −1, silent input returns 100.
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

}  // namespace orvix::test
