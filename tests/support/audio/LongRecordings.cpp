/*
 * Synthesizes a signal at 8000 samples per second, encodes it as GSM frames and as IMA ADPCM
 * units, and writes each form to the folder. The GSM frames are also decoded with the product's
 * RecordingDecoder, so gsmPcm holds what the player itself produces, not the source signal.
 */
#include "support/audio/LongRecordings.h"

#include <fstream>
#include <vector>

#include "core/audio/RecordingDecoder.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix::test {

namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Varied audio: a sweep and two tones per ten seconds, repeated.
std::vector<int16_t> Audio(int seconds) {
    // One period is a 6 s sweep and two 2 s tones, 80000 samples in all. So 3600 s gives exactly
    // 360 periods, while 15 s gives one period plus the first 40000 samples.
    std::vector<int16_t> period = Sweep(200, 3400, 6 * 8000, 9000);
    for (double f : {440.0, 1200.0}) {
        std::vector<int16_t> tone = Tone(f, 2 * 8000, 7000);
        period.insert(period.end(), tone.begin(), tone.end());
    }
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(seconds) * 8000);
    while (out.size() < static_cast<size_t>(seconds) * 8000) {
        size_t n = std::min(period.size(), static_cast<size_t>(seconds) * 8000 - out.size());
        out.insert(out.end(), period.begin(), period.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

}  // namespace

LongRecordings MakeLongRecordings(const std::filesystem::path& folder, int seconds) {
    LongRecordings r;
    r.gsmXtr = folder / "hour-gsm.xtr";
    r.gsmFrames = folder / "hour.gsm";
    r.gsmPcm = folder / "hour-gsm.raw";
    r.imaXtr = folder / "hour-ima.xtr";
    r.imaWav = folder / "hour-ima.wav";

    std::vector<int16_t> pcm = Audio(seconds);
    std::string frames = EncodeGsmFrames(pcm);
    WriteFile(r.gsmFrames, frames);
    WriteFile(r.gsmXtr, MakeXtr(frames, 49));

    RecordingDecoder decoder;
    // Room for 160 samples per 33-byte frame: an hour is 180000 frames, which is 5940000 bytes and
    // 28800000 samples.
    std::vector<int16_t> decoded(frames.size() / 33 * 160);
    int count = 0;
    decoder.Decode(reinterpret_cast<const uint8_t*>(frames.data()), static_cast<int>(frames.size()),
                   decoded.data(), count);
    WriteFile(r.gsmPcm,
              std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size() * 2));

    std::string units = EncodeImaAdpcm(pcm);
    WriteFile(r.imaXtr, MakeXtr(units, 17));
    WriteFile(r.imaWav, MakeRecorderWav(units));
    return r;
}

}  // namespace orvix::test
