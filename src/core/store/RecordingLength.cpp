/*
 * Measures a recording's size and, for an .xtr file, reads the header length and format tag from
 * its first 12 bytes. It then turns the bytes after the header into seconds at a fixed byte rate
 * per format. The list length always rounds up. The log length truncates for .wav and rounds up
 * for .xtr, and both give 0 below their minimum file sizes.
 */
#include "core/store/RecordingLength.h"

#include <limits>
#include <optional>

#include "core/audio/RecordingFormat.h"
#include "core/platform/File.h"

namespace orvix {

namespace {

constexpr int64_t kWavHeader = 60;
constexpr int64_t kWavRate = 4096;
constexpr int64_t kMinWavForLog = 4156;
constexpr int64_t kMinXtrForLog = 3090;

struct Measured {
    int64_t size = -1;
    int64_t header = kWavHeader;
    int64_t rate = kWavRate;
};

int64_t XtrRate(int32_t formatTag) {
    switch (formatTag) {
        case kFormatGsm610:
            return 1650;
        case kFormatImaAdpcm:
            return 4096;
        default:
            return 8000;
    }
}

// The size of an open recording and, for an .xtr file, its header.
std::optional<Measured> Measure(const File& file, std::string_view path) {
    Measured m;
    m.size = file.Size();
    if (m.size < 0) {
        return std::nullopt;
    }
    if (IsXtrRecording(path)) {
        unsigned char bytes[12];
        // A file shorter than 12 bytes has no readable header and gets no length at all.
        if (file.ReadAt(0, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) {
            return std::nullopt;
        }
        XtrHeader header = ParseXtrHeader(bytes);
        m.header = header.headerLength;
        m.rate = XtrRate(header.formatTag);
    }
    return m;
}

// Opens the recording read-only to measure it.
std::optional<Measured> Measure(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return std::nullopt;  // open() would read the path only up to it
    }
    File file = File::OpenRead(std::filesystem::path(path));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return Measure(file, path);
}

uint32_t ToSeconds(int64_t seconds) {
    if (seconds <= 0) {
        return 0;
    }
    // Caps at the uint32_t maximum, so a huge file does not wrap to a small length.
    return seconds > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(seconds);
}

int64_t CeilDiv(int64_t a, int64_t b) {
    // Rounds up for positive values; example: 8193 bytes at 4096 a second gives (8193 + 4095) /
    // 4096 = 3.
    return (a + b - 1) / b;
}

uint32_t SecondsForLog(const Measured& m, std::string_view path) {
    if (!IsXtrRecording(path)) {
        // Truncates: a 12348-byte .wav gives (12348 - 60) / 4096 = 3 seconds. 4156 is the 60-byte
        // header plus one second of 4096 bytes.
        return m.size >= kMinWavForLog ? ToSeconds((m.size - kWavHeader) / kWavRate) : 0;
    }
    // The header checks mirror GetRecordingSeconds, so a damaged header length never makes the
    // size difference negative.
    if (m.size < kMinXtrForLog || m.header < 0 || m.size < m.header) {
        return 0;
    }
    return ToSeconds(CeilDiv(m.size - m.header, m.rate));
}

}  // namespace

uint32_t GetRecordingSeconds(std::string_view path) {
    auto m = Measure(path);
    // A header length outside the file comes from a damaged header; it has no length.
    if (!m || m->size == 0 || m->header < 0 || m->size < m->header) {
        return 0;
    }
    // A .wav smaller than its 60-byte header gives a negative difference, which ToSeconds turns
    // into 0.
    return ToSeconds(CeilDiv(m->size - m->header, m->rate));
}

uint32_t GetRecordingSecondsForLog(std::string_view path) {
    auto m = Measure(path);
    return m ? SecondsForLog(*m, path) : 0;
}

uint32_t GetRecordingSecondsForLog(const File& recording, std::string_view name) {
    auto m = Measure(recording, name);
    return m ? SecondsForLog(*m, name) : 0;
}

}  // namespace orvix
