#pragma once
// A recorder as the device library sees it: answers the protocol's messages
// (docs/device-protocol.md) from 31 parameters kept in a text file, one integer per line, and
// stores a complete write back into that file. Misbehaving modes stand in for a broken recorder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/LineReader.h"
#include "device/RecorderProtocol.h"

namespace orvix::emulator {

enum class Behaviour {
    Normal,
    Garbage,  // answers reads and writes with noise and never finishes them
    Mute,     // answers the greeting only
};

using Parameters = std::array<int32_t, device::kParameterCount>;

// A sensible recorder: English, date and time of a plain day, 18.0 V off-hook threshold.
Parameters DefaultParameters();
std::optional<Parameters> LoadParameters(const std::filesystem::path& file);
bool SaveParameters(const std::filesystem::path& file, const Parameters& parameters);

class EmulatedRecorder {
public:
    EmulatedRecorder(std::filesystem::path file, Behaviour behaviour);

    // The lines to send back for one received line.
    std::vector<std::string> Handle(const device::TextLine& line);

private:
    std::vector<std::string> Read();
    std::vector<std::string> Commit(const std::vector<std::string_view>& words);

    std::filesystem::path file_;
    Behaviour behaviour_;
    std::optional<int32_t> writing_;  // request number of the write being received
    std::array<std::optional<int32_t>, device::kParameterCount> received_{};
};

}  // namespace orvix::emulator
