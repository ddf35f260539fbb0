#include "core/audio/PlaybackSpeed.h"

#include <charconv>
#include <cmath>

namespace orvix {

namespace {

constexpr double kSameSpeed = 1e-6;

}  // namespace

int PlaybackSpeedIndex(double speed) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(kPlaybackSpeeds.size()); ++i) {
        if (std::fabs(kPlaybackSpeeds[i] - speed) < std::fabs(kPlaybackSpeeds[best] - speed)) {
            best = i;
        }
    }
    return best;
}

double ParsePlaybackSpeed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return kNormalSpeed;
    }
    // Only an offered speed is taken: a hand-edited 3.0 must not play at some other speed.
    const double nearest = kPlaybackSpeeds[PlaybackSpeedIndex(value)];
    return std::fabs(nearest - value) < kSameSpeed ? nearest : kNormalSpeed;
}

std::string FormatPlaybackSpeed(double speed) {
    // Two decimals at most, trailing zeros dropped: 0.5, 0.75, 1, 2. to_chars ignores the locale,
    // so the settings file reads the same under every language.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed, 2);
    std::string out(text, result.ptr);
    while (!out.empty() && out.back() == '0') {
        out.pop_back();
    }
    if (!out.empty() && out.back() == '.') {
        out.pop_back();
    }
    return out;
}

double SlowerSpeed(double speed) {
    const int i = PlaybackSpeedIndex(speed);
    return kPlaybackSpeeds[i > 0 ? i - 1 : 0];
}

double FasterSpeed(double speed) {
    const int i = PlaybackSpeedIndex(speed);
    const int last = static_cast<int>(kPlaybackSpeeds.size()) - 1;
    return kPlaybackSpeeds[i < last ? i + 1 : last];
}

}  // namespace orvix
