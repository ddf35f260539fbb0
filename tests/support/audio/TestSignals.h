#pragma once
// Known test audio at 8000 samples per second: a tone and a logarithmic sweep.
#include <cstdint>
#include <vector>

namespace orvix::test {

std::vector<int16_t> Tone(double frequency, int samples, double amplitude = 12000.0);
std::vector<int16_t> Sweep(double fromHz, double toHz, int samples, double amplitude = 12000.0);

// Signal-to-noise ratio in dB of `actual` against `expected` over their common length.
double SnrDb(const std::vector<int16_t>& expected, const std::vector<int16_t>& actual);

// The frequency with the most power between 100 and 3000 Hz, to 1 Hz (Goertzel at each).
double DominantFrequency(const std::vector<int16_t>& samples);

}  // namespace orvix::test
