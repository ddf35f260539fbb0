#pragma once
// One-hour recordings for benchmarks, written once into a folder: GSM frames (.xtr and the bare
// frames for sox), IMA ADPCM (.xtr and the same units as a recorder .wav) and the decoded PCM.
#include <filesystem>

namespace orvix::test {

struct LongRecordings {
    std::filesystem::path gsmXtr;
    std::filesystem::path gsmFrames;  // the same 33-byte frames without a header (sox -t gsm)
    std::filesystem::path gsmPcm;     // what the player decodes from gsmXtr, raw 16-bit LE
    std::filesystem::path imaXtr;
    std::filesystem::path imaWav;  // the same units in a recorder .wav
};

LongRecordings MakeLongRecordings(const std::filesystem::path& folder, int seconds = 3600);

}  // namespace orvix::test
