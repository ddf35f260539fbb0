#pragma once
// The playback speeds the player offers, from half to double, and how the chosen one is kept in
// the settings ("1.25"). Any thread.
#include <array>
#include <string>
#include <string_view>

namespace orvix {

inline constexpr std::array<double, 6> kPlaybackSpeeds = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
inline constexpr double kNormalSpeed = 1.0;

// The index in kPlaybackSpeeds of the offered speed nearest `speed`.
int PlaybackSpeedIndex(double speed);
// The speed a settings text names; normal speed for anything that is not one of the offered.
double ParsePlaybackSpeed(std::string_view text);
std::string FormatPlaybackSpeed(double speed);
// One step slower or faster, staying at the ends.
double SlowerSpeed(double speed);
double FasterSpeed(double speed);

}  // namespace orvix
