// Every WAVE file the export writes is read by decoders no one here wrote (sox, ffmpeg) with the
// right sample count, and they hear what we hear.
#include <gtest/gtest.h>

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
    std::filesystem::path Export(const std::string& audio, int32_t tag) {
        recording_ = dir_.Write("rec.xtr", test::MakeXtr(audio, tag)).string();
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

TEST_F(WavPeersTest, MuLawIsDecodedExactlyAsOurs) {
    // An odd length, so the pad byte is exercised too.
    std::string audio = test::EncodeMuLaw(TestAudio(3));
    audio.push_back('\x10');
    auto wav = Export(audio, 7);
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

TEST_F(WavPeersTest, ImaAdpcmWholeBlocksAreDecodedExactlyAsOurs) {
    // Three whole blocks and a part block, which the header leaves out.
    std::string units = test::EncodeImaAdpcm(TestAudio(4));
    units.resize(3 * 4096 + 1000);
    auto wav = Export(units, 17);
    std::vector<int16_t> ours = PlayerDecode(recording_);
    ours.resize(3 * 8080);
    if (haveSox_) {
        EXPECT_EQ(test::SoxSampleCount(wav), 3 * 8080);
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

// GSM is decoded and encoded again, so the file holds a second generation of the codec. The
// peers must decode that second generation exactly as libgsm does, and it must stay close to
// what the player plays from the recording. Measured on this signal: 17.5 to 18.4 dB against the
// first generation (which is itself 9.5 to 10.3 dB from the original); a garbled packing, a lost
// frame or audio shifted by a frame decorrelates the two and gives 0 dB or less.
constexpr double kGsmGenerationSnrDb = 12.0;

TEST_F(WavPeersTest, GsmIsDecodedAsLibgsmDecodesItAndCloseToTheRecording) {
    // 3500 frames (70 s) are encoded in two halves on two threads.
    for (int frames : {250, 251, 1000, 3500}) {
        SCOPED_TRACE(frames);
        std::vector<int16_t> pcm = TestAudio(70);
        pcm.resize(static_cast<size_t>(frames) * 160);
        auto wav = Export(test::EncodeGsmFrames(pcm), 49);
        std::vector<int16_t> played = PlayerDecode(recording_);
        ASSERT_EQ(played.size(), static_cast<size_t>(frames) * 160);

        std::string bytes = dir_.Read("rec.wav");
        uint32_t dataBytes = test::U32At(bytes, 56);
        std::vector<int16_t> second =
            test::DecodeGsmWav49(std::string_view(bytes).substr(60, dataBytes));
        ASSERT_EQ(second.size(), (played.size() + 319) / 320 * 320);
        EXPECT_GT(test::SnrDb(played, second), kGsmGenerationSnrDb);
        if (frames == 3500) {
            // Encoded in two parts on two threads: every half second is about as close to the
            // recording as with one encoder running through. The parts need not match that
            // encoder bit for bit (on a steady tone its state never meets a fresh one's, and the
            // two land 1 to 2 dB apart either way); a misplaced or garbled part gives 0 dB or less.
            std::vector<int16_t> oneEncoder = test::DecodeGsmWav49(test::EncodeGsmWav49(played));
            for (size_t at = 0; at + 4000 <= played.size(); at += 4000) {
                auto window = [at](const std::vector<int16_t>& v) {
                    return std::vector<int16_t>(v.begin() + static_cast<std::ptrdiff_t>(at),
                                                v.begin() + static_cast<std::ptrdiff_t>(at) + 4000);
                };
                EXPECT_GT(test::SnrDb(window(played), window(second)),
                          test::SnrDb(window(played), window(oneEncoder)) - 3.0)
                    << "half second from sample " << at;
            }
        }
        second.resize(played.size());
        if (haveSox_) {
            // Whole blocks of 320: an odd frame count ends in 160 samples of padding.
            int64_t blockSamples = (static_cast<int64_t>(played.size()) + 319) / 320 * 320;
            EXPECT_EQ(test::SoxSampleCount(wav), blockSamples);
            EXPECT_EQ(test::U32At(bytes, 48), test::SoxSampleCount(wav));
            auto theirs = test::SoxDecode(wav);
            ASSERT_TRUE(theirs.has_value());
            theirs->resize(std::min(theirs->size(), second.size()));
            EXPECT_EQ(*theirs, second);
        }
        if (haveFfmpeg_) {
            auto theirs = test::FfmpegDecode(wav);
            ASSERT_TRUE(theirs.has_value());
            EXPECT_GE(theirs->size(), played.size());
            theirs->resize(std::min(theirs->size(), second.size()));
            EXPECT_EQ(*theirs, second);
        }
    }
}

}  // namespace
}  // namespace orvix
