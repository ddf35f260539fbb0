/*
 * Pure helpers for the two recording kinds: the .xtr test by name, the header read as two
 * little-endian 32-bit fields, the layout chosen from the format tag, and block and sample counts
 * that round a part block or frame up.
 */
#include "core/audio/RecordingFormat.h"

namespace orvix {

namespace {

int32_t LittleEndian32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool IsXtrRecording(std::string_view path) {
    return path.find(".xtr") != std::string_view::npos;
}

// Bytes 0 to 3 are skipped; the header length comes from bytes 4..7 and the format tag from bytes
// 8..11.
XtrHeader ParseXtrHeader(const unsigned char (&bytes)[12]) {
    return XtrHeader{LittleEndian32(bytes + 4), LittleEndian32(bytes + 8)};
}

PlaybackLayout LayoutForXtr(const XtrHeader& header) {
    PlaybackLayout layout;
    layout.dataOffset = header.headerLength;
    switch (header.formatTag) {
        case kFormatGsm610:
            layout.formatTag = kFormatGsm610;
            layout.blockBytes = 1650;
            layout.outputType = WAVEOUT_PCM16;
            break;
        case kFormatALaw:
            layout.formatTag = kFormatALaw;
            layout.blockBytes = 8000;
            layout.outputType = WAVEOUT_ALAW;
            break;
        case kFormatImaAdpcm:
            layout.formatTag = kFormatImaAdpcm;
            layout.blockBytes = 4096;
            layout.outputType = WAVEOUT_IMA_ADPCM;
            break;
        // Any tag not handled above, PCM included, is played as mu-law in 8000-byte blocks.
        default:
            layout.formatTag = kFormatMuLaw;
            layout.blockBytes = 8000;
            layout.outputType = WAVEOUT_MULAW;
            break;
    }
    return layout;
}

PlaybackLayout LayoutForRecorderWav() {
    return PlaybackLayout{};
}

int64_t SamplesInBlock(int32_t formatTag, int64_t bytes) {
    if (bytes <= 0) {
        return 0;
    }
    switch (formatTag) {
        case kFormatGsm610:
            // A part frame counts as a whole one: 40 bytes round up to 2 GSM frames, giving 320
            // samples. A-law and mu-law give one sample per byte.
            return (bytes + kGsmFrameBytes - 1) / kGsmFrameBytes * kGsmFrameSamples;
        case kFormatImaAdpcm:
            return (bytes + kImaUnitBytes - 1) / kImaUnitBytes * kImaUnitSamples;
        default:
            return bytes;
    }
}

int64_t BlockCount(const PlaybackLayout& layout, int64_t fileSize) {
    if (layout.dataOffset < 0 || fileSize <= layout.dataOffset || layout.blockBytes <= 0) {
        return 0;
    }
    // Ceiling division: offset 60, 4096-byte blocks and a 5000-byte file give (4940 + 4095) / 4096
    // = 2 blocks.
    return (fileSize - layout.dataOffset + layout.blockBytes - 1) / layout.blockBytes;
}

}  // namespace orvix
