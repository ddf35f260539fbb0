// Every WAVE file the export writes is read by decoders no one here wrote (sox, ffmpeg) with the
// right sample count, and they hear what we hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/audio/G711.h"
#include "core/audio/ImaAdpcm.h"
#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingFile.h"
#include "core/audio/WavConversion.h"
#include "support/TempDir.h"
#include "support/audio/PeerDecoders.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

// Known audio: a sweep over the telephone band followed by a tone, speech-like in level.
std::vector<int16_t> TestAudio(int seconds) {
    std::vector<int16_t> pcm = test::Sweep(150, 3600, seconds * 8000 / 2, 9000);
    std::vector<int16_t> tone =
        test::Tone(697, seconds * 8000 - static_cast<int>(pcm.size()), 6000);
    pcm.insert(pcm.end(), tone.begin(), tone.end());
    return pcm;
}

// Everything the player decodes from a recording, block after block.
std::vector<int16_t> PlayerDecode(const std::string& path) {
    RecordingFile file;
    EXPECT_EQ(file.Open(path), RecordingFile::OpenResult::kOk);
    RecordingDecoder gsm;
    std::vector<int16_t> out;
    int16_t samples[kMaxBlockSamples];
    for (int64_t b = 0; b < file.BlockCount(); ++b) {
        int bytes = 0;
        const uint8_t* block = file.BlockData(b, bytes);
        int n = DecodePlaybackBlock(file.Layout().formatTag, block, bytes, gsm, samples);
        out.insert(out.end(), samples, samples + n);
    }
    return out;
}

class WavPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        haveSox_ = test::HaveProgram("sox") && test::HaveProgram("soxi");
        haveFfmpeg_ = test::HaveProgram("ffmpeg");
        if (!haveSox_ && !haveFfmpeg_) {
            GTEST_SKIP() << "neither sox nor ffmpeg is installed";
        }
    }

    // Writes the recording, converts it and returns the WAVE path.
    std::filesystem::path Export(const std::string& audio, int32_t tag,
                                 std::string_view note = {}) {
        recording_ = dir_.Write("rec.xtr", test::MakeXtr(audio, tag, note)).string();
        auto wav = dir_.Path() / "rec.wav";
        RecordingDecoder decoder;
        EXPECT_EQ(ConvertRecordingToWav(recording_, wav.string(), decoder),
                  ExportStatus::kConverted);
        return wav;
    }

    test::TempDir dir_;
    std::string recording_;
    bool haveSox_ = false;
    bool haveFfmpeg_ = false;
};

// mu-law and A-law keep their bytes, so sox and ffmpeg hear exactly what the player plays.
TEST_F(WavPeersTest, G711IsDecodedExactlyAsOurs) {
    for (const int32_t tag : {7, 6}) {
        SCOPED_TRACE(tag);
        // An odd length, so the pad byte is exercised too.
        std::string audio =
            tag == 7 ? test::EncodeMuLaw(TestAudio(3)) : test::EncodeALaw(TestAudio(3));
        audio.push_back('\x10');
        auto wav = Export(audio, tag);
        std::vector<int16_t> ours = PlayerDecode(recording_);
        ASSERT_EQ(ours.size(), audio.size());
        if (haveSox_) {
            EXPECT_EQ(test::SoxSampleCount(wav), static_cast<int64_t>(audio.size()));
            EXPECT_EQ(test::SoxDecode(wav), ours);
        }
        if (haveFfmpeg_) {
            EXPECT_EQ(test::FfmpegDecode(wav), ours);
        }
    }
}

// Every whole 256-byte unit is exported and counted; only a part unit at the end is left out.
TEST_F(WavPeersTest, ImaAdpcmWholeUnitsAreDecodedExactlyAsOurs) {
    // Three whole 4096-byte blocks and 1000 bytes: 51 whole units and 232 bytes.
    std::string units = test::EncodeImaAdpcm(TestAudio(4));
    units.resize(3 * 4096 + 1000);
    auto wav = Export(units, 17);
    std::vector<int16_t> ours = PlayerDecode(recording_);
    ASSERT_GE(ours.size(), 51u * 505);
    ours.resize(51 * 505);
    if (haveSox_) {
        EXPECT_EQ(test::SoxSampleCount(wav), 51 * 505);
        EXPECT_EQ(test::SoxDecode(wav), ours);
    }
    if (haveFfmpeg_) {
        // ffmpeg's IMA decoder rounds differently by a few units.
        auto theirs = test::FfmpegDecode(wav);
        ASSERT_TRUE(theirs.has_value());
        ASSERT_EQ(theirs->size(), ours.size());
        EXPECT_GT(test::SnrDb(ours, *theirs), 50.0);
    }
}

// GSM frames are repacked, not coded again: libgsm, sox and ffmpeg decode the file to exactly the
// samples the player decodes from the recording, and the header counts those samples only. A
// recording cut short by a pulled or full card ends in bytes never written (zeros, or erased
// flash), which hold no frame: the frames before them are repacked all the same.
TEST_F(WavPeersTest, GsmIsRepackedWithoutLoss) {
    const struct {
        const char* name;
        int frames;
        int cutBytes;           // taken off the end of the frames
        std::string tail = {};  // bytes never written, after the frames
        const char* note = "";
    } cases[] = {
        {"even frame count", 250, 0},
        {"odd frame count: the last block is padded", 251, 0},
        {"a part frame at the end", 260, 10},
        {"longer than a read at a time", 20001, 0},
        // 7 060 bytes: three whole chunks and a 670-byte tail, of which the last 10 bytes.
        {"cut short, with a note", 170, 0, std::string(10, '\0'), "Customer called back"},
        {"cut short: erased bytes", 160, 0, std::string(340, '\xff')},
        {"a damaged last frame", 251, 0, std::string(33, '\x1f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> pcm = TestAudio(c.frames / 50 + 1);
        pcm.resize(static_cast<size_t>(c.frames) * 160);
        std::string frames = test::EncodeGsmFrames(pcm);
        frames.resize(frames.size() - static_cast<size_t>(c.cutBytes));
        auto wav = Export(frames + c.tail, 49, c.note);
        if (c.note[0] != '\0') {
            ASSERT_EQ(std::filesystem::file_size(recording_), 7060u);
        }
        // The player plays what was never written as silence after the frames.
        std::vector<int16_t> played = PlayerDecode(recording_);
        ASSERT_GE(played.size(), static_cast<size_t>(c.frames) * 160);
        played.resize(static_cast<size_t>(c.frames) * 160);

        std::string bytes = dir_.Read("rec.wav");
        EXPECT_EQ(test::U32At(bytes, 48), played.size());
        const uint32_t dataBytes = test::U32At(bytes, 56);
        ASSERT_EQ(dataBytes, static_cast<uint32_t>((c.frames + 1) / 2 * 65));
        std::vector<int16_t> libgsm =
            test::DecodeGsmWav49(std::string_view(bytes).substr(60, dataBytes));
        ASSERT_GE(libgsm.size(), played.size());
        libgsm.resize(played.size());
        EXPECT_TRUE(libgsm == played);
        if (haveSox_) {
            // sox goes by whole blocks and leaves the sample count aside.
            const auto blockSamples = static_cast<int64_t>((played.size() + 319) / 320 * 320);
            EXPECT_EQ(test::SoxSampleCount(wav), blockSamples);
            auto theirs = test::SoxDecode(wav);
            ASSERT_TRUE(theirs.has_value());
            ASSERT_EQ(static_cast<int64_t>(theirs->size()), blockSamples);
            theirs->resize(played.size());
            EXPECT_TRUE(*theirs == played);
        }
        if (haveFfmpeg_) {
            auto theirs = test::FfmpegDecode(wav);
            ASSERT_TRUE(theirs.has_value());
            ASSERT_GE(theirs->size(), played.size());
            // ffmpeg hears the zeros padding a part frame a little differently from libgsm.
            const size_t exact = played.size() - (c.cutBytes == 0 ? 0 : 160);
            theirs->resize(exact);
            EXPECT_TRUE(std::equal(theirs->begin(), theirs->end(), played.begin()));
        }
    }
}

}  // namespace
}  // namespace orvix
