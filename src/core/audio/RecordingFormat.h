#pragma once
// The two kinds of recording the recorder writes and how each is cut into playback blocks:
// a recorder .wav (IMA ADPCM, audio from byte 60) and an .xtr file (1440-byte header: header
// length at 4, format tag at 8, text area at 144). All audio is mono, 8000 samples per second.
// Plain values and pure functions; callable from any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvix {

enum FormatTag : int32_t {
    kFormatPcm = 1,
    kFormatALaw = 6,
    kFormatMuLaw = 7,
    kFormatImaAdpcm = 17,
    kFormatGsm610 = 49,
};

// Formats a wave output can be opened with.
enum WaveOutType : int32_t {
    WAVEOUT_IMA_ADPCM = 0,
    WAVEOUT_MULAW = 1,
    WAVEOUT_ALAW = 2,
    WAVEOUT_PCM16 = 3,
    WAVEOUT_GSM610 = 4,
};

inline constexpr int kXtrHeaderSize = 1440;
inline constexpr int kRecorderWavDataOffset = 60;
inline constexpr int kSampleRate = 8000;

inline constexpr int kGsmFrameBytes = 33;
inline constexpr int kGsmFrameSamples = 160;
inline constexpr int kImaUnitBytes = 256;
inline constexpr int kImaUnitSamples = 505;

// Large enough for any playback block, raw or decoded.
inline constexpr int kMaxBlockBytes = 8192;
inline constexpr int kMaxBlockSamples = 8192;

// A path holding ".xtr" anywhere (case-sensitive) is an .xtr recording.
bool IsXtrRecording(std::string_view path);

// The first 12 bytes of an .xtr file.
struct XtrHeader {
    int32_t headerLength = 0;
    int32_t formatTag = 0;
};
XtrHeader ParseXtrHeader(const unsigned char (&bytes)[12]);

// How the player reads a recording: the coding it decodes (unknown .xtr tags become mu-law),
// the block size, the wave-output type and where the audio begins.
struct PlaybackLayout {
    int32_t formatTag = kFormatImaAdpcm;
    int32_t blockBytes = 4096;
    int32_t outputType = WAVEOUT_IMA_ADPCM;
    int64_t dataOffset = kRecorderWavDataOffset;
};

PlaybackLayout LayoutForXtr(const XtrHeader& header);
PlaybackLayout LayoutForRecorderWav();

// Samples decoded from a block of `bytes` bytes of the layout's coding.
int64_t SamplesInBlock(int32_t formatTag, int64_t bytes);

// Blocks in a file of `fileSize` bytes; 0 when the file is no longer than its data offset.
int64_t BlockCount(const PlaybackLayout& layout, int64_t fileSize);

}  // namespace orvix
