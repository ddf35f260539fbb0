/*
 * Lays out test headers byte by byte into zero-filled strings with little-endian writers, then
 * appends the audio; U32At and U16At read such fields back with bounds-checked at(). Put32 and
 * Put16 write through operator[], so the string must already reach the offset plus the field size.
 */
#include "support/audio/RecordingFiles.h"

#include <algorithm>

namespace orvix::test {

namespace {

void Put32(std::string& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void Put16(std::string& out, size_t offset, uint16_t value) {
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace

std::string MakeXtr(std::string_view audio, const XtrOptions& options) {
    // The header is always 1440 bytes whatever headerLength says, since that field is only written
    // as a value.
    std::string out(1440, '\0');
    out.replace(0, 4, "XTR1");
    Put32(out, 4, static_cast<uint32_t>(options.headerLength));
    Put32(out, 8, static_cast<uint32_t>(options.formatTag));
    std::string_view text(options.text);
    // Capping the text at 1024 bytes keeps it inside the header, ending by byte 1168.
    text = text.substr(0, std::min<size_t>(text.size(), 1024));
    out.replace(144, text.size(), text);
    out.append(audio);
    return out;
}

std::string MakeXtr(std::string_view audio, int32_t formatTag, std::string_view text) {
    XtrOptions options;
    options.formatTag = formatTag;
    options.text = std::string(text);
    return MakeXtr(audio, options);
}

std::string MakeRecorderWav(std::string_view imaUnits) {
    std::string out(60, '\0');
    auto n = static_cast<uint32_t>(imaUnits.size());
    out.replace(0, 4, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 60 + n - 8.
    Put32(out, 4, 52 + n);
    out.replace(8, 8, "WAVEfmt ");
    Put32(out, 16, 20);
    Put16(out, 20, 17);
    Put16(out, 22, 1);
    Put32(out, 24, 8000);
    // The byte rate is about 8000 × 256 / 505 ≈ 4055.
    Put32(out, 28, 4055);
    Put16(out, 32, 256);
    Put16(out, 34, 4);
    Put16(out, 36, 2);
    Put16(out, 38, 505);
    out.replace(40, 4, "fact");
    Put32(out, 44, 4);
    // Only whole units count: n = 512 gives 1010 samples, and a partial unit adds nothing.
    Put32(out, 48, n / 256 * 505);
    out.replace(52, 4, "data");
    Put32(out, 56, n);
    out.append(imaUnits);
    return out;
}

uint32_t U32At(std::string_view bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)));
    }
    return value;
}

uint16_t U16At(std::string_view bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                                 static_cast<uint8_t>(bytes.at(offset + 1)) << 8);
}

}  // namespace orvix::test
