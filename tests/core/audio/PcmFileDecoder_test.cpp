// DecodeRecordingToPcm: long recordings decoded on two threads give, byte for byte, the samples
// of one stream running through, also where the second half's decoder never meets that stream.
#include "core/audio/PcmFileDecoder.h"

#include <gsm.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingDecoder.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

// One stream through every block, as the player plays, as little-endian bytes.
std::string OneStreamBytes(const RecordingFile& file) {
    RecordingDecoder gsm;
    std::vector<uint8_t> raw(kMaxBlockBytes);
    std::vector<int16_t> samples(kMaxBlockSamples);
    std::string out;
    for (int64_t b = 0; b < file.BlockCount(); ++b) {
        const int n = file.ReadBlock(b, raw.data());
        const int count =
            DecodePlaybackBlock(file.Layout().formatTag, raw.data(), n, gsm, samples.data());
        for (int i = 0; i < count; ++i) {
            out.push_back(static_cast<char>(samples[static_cast<size_t>(i)] & 0xFF));
            out.push_back(static_cast<char>((samples[static_cast<size_t>(i)] >> 8) & 0xFF));
        }
    }
    return out;
}

// Frames whose long-term predictor repeats the last 40 samples at full gain with almost no new
// excitation: whatever the decoder held when they began rings on unchanged, so a decoder started
// among them never meets one that heard the audio before.
std::string Ringing(const std::string& frames, size_t from) {
    gsm handle = gsm_create();
    std::string out = frames;
    for (size_t f = from; f < frames.size() / 33; ++f) {
        gsm_signal p[76];
        auto* frame = reinterpret_cast<gsm_byte*>(out.data() + f * 33);
        gsm_explode(handle, frame, p);
        for (size_t sub = 0; sub < 4; ++sub) {
            gsm_signal* s = p + 8 + sub * 17;
            s[0] = 40;  // lag
            s[1] = 3;   // gain
            s[3] = 0;   // block maximum
            for (int pulse = 0; pulse < 13; ++pulse) {
                s[4 + pulse] = 4;
            }
        }
        gsm_implode(handle, p, frame);
    }
    gsm_destroy(handle);
    return out;
}

TEST(PcmFileDecoderTest, TwoThreadsWriteWhatOneStreamDecodes) {
    const int seconds = 130;
    std::vector<int16_t> pcm = test::Sweep(200, 3400, seconds * 8000 / 2, 9000);
    const std::vector<int16_t> tone = test::Tone(697, seconds * 8000 / 2, 6000);
    pcm.insert(pcm.end(), tone.begin(), tone.end());
    std::string gsm = test::EncodeGsmFrames(pcm);
    gsm.resize(gsm.size() - 40);  // a part block ending in a part frame
    const std::string ringing = Ringing(gsm, gsm.size() / 33 / 2 - 500);
    const struct {
        const char* name;
        std::string recording;
        bool secondStreamMeets;
    } cases[] = {
        {"GSM", test::MakeXtr(gsm, 49), true},
        {"GSM the second stream never meets", test::MakeXtr(ringing, 49), false},
        {"IMA ADPCM", test::MakeXtr(test::EncodeImaAdpcm(pcm), 17), true},
        {"mu-law", test::MakeXtr(test::EncodeMuLaw(pcm), 7), true},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("rec.xtr", c.recording).string();
        RecordingFile file;
        ASSERT_EQ(file.Open(path, RecordingFile::Reading::kOnDemand),
                  RecordingFile::OpenResult::kOk);
        const std::string expected = OneStreamBytes(file);
        ASSERT_GE(expected.size(), pcm.size() * 2 - 400);

        if (file.Layout().formatTag == kFormatGsm610) {
            // The fixture does what it says: a decoder started five blocks before the middle
            // block does or does not decode it as the stream running through does.
            const int64_t middle = file.BlockCount() / 2;
            RecordingDecoder late;
            std::vector<uint8_t> raw(kMaxBlockBytes);
            std::vector<int16_t> samples(kMaxBlockSamples);
            int count = 0;
            for (int64_t b = middle - 5; b <= middle; ++b) {
                const int n = file.ReadBlock(b, raw.data());
                count = DecodePlaybackBlock(kFormatGsm610, raw.data(), n, late, samples.data());
            }
            const std::string atMiddle =
                expected.substr(static_cast<size_t>(middle) * 16000, 16000);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(samples.data()),
                                  static_cast<size_t>(count) * 2) == atMiddle,
                      c.secondStreamMeets);
        }

        for (int threads : {1, 2}) {
            SCOPED_TRACE(threads);
            ReplacementFile out;
            ASSERT_TRUE(out.Create(dir.Path() / "out.raw"));
            const PcmDecodeResult result = DecodeRecordingToPcm(file, out, threads);
            EXPECT_EQ(result.status, PcmDecodeResult::Status::kDone);
            ASSERT_TRUE(out.Commit());
            EXPECT_TRUE(dir.Read("out.raw") == expected);
        }
    }
}

}  // namespace
}  // namespace orvix
