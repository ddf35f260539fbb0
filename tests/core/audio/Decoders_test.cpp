// The recording decoders against our own test encoders: IMA ADPCM, G.711 and GSM 06.10 frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/audio/G711.h"
#include "core/audio/ImaAdpcm.h"
#include "core/audio/RecordingDecoder.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Bytes 0 and 1 hold predictor 1000, low byte first, and the step index is 0. Every code 0 adds
// step >> 3, which is 0 at the smallest step, and the index stays clamped at 0. So all 505 samples
// are 1000.
TEST(ImaAdpcmTest, UnitWithPredictorAndZeroCodesHoldsThePredictor) {
    uint8_t unit[256] = {};
    unit[0] = 1000 & 0xFF;
    unit[1] = 1000 >> 8;
    std::vector<int16_t> samples(505, -1);
    ImaAdpcmDecodeUnit(unit, sizeof unit, samples.data());
    EXPECT_EQ(samples, std::vector<int16_t>(505, 1000));
}

TEST(ImaAdpcmTest, StepIndexOutOfRangeIsClamped) {
    uint8_t unit[256];
    std::memset(unit, 0x77, sizeof unit);  // largest positive codes everywhere
    unit[0] = 0;
    unit[1] = 0;
    // A step index of 200 lies far past the table's last entry, 88.
    unit[2] = 200;
    std::vector<int16_t> samples(505);
    ImaAdpcmDecodeUnit(unit, sizeof unit, samples.data());
    // Index 88 (step 32767) at once: the first code 7 adds 32767 + 16383 + 8191 + 4095, clamped.
    EXPECT_EQ(samples[1], 32767);
    EXPECT_EQ(samples[504], 32767);
}

TEST(ImaAdpcmTest, ShortLastUnitIsPaddedWithZeros) {
    std::vector<int16_t> pcm = test::Tone(440, 3 * 505);
    std::string units = test::EncodeImaAdpcm(pcm);
    // Each 256-byte unit carries 505 samples, so 3 * 505 samples fill exactly three units.
    ASSERT_EQ(units.size(), 3u * 256);

    std::vector<int16_t> full(3 * 505);
    ASSERT_EQ(ImaAdpcmDecodeBlock(Bytes(units), units.size(), full.data()), 3u * 505);

    // One byte of the third unit: its predictor's low byte only, the high byte taken as zero.
    std::vector<int16_t> cut(3 * 505, 7);
    // With only one byte of the third unit, the decode still reports 3 * 505 samples, and the
    // first two units must match the full decode.
    ASSERT_EQ(ImaAdpcmDecodeBlock(Bytes(units), 2 * 256 + 1, cut.data()), 3u * 505);
    EXPECT_TRUE(std::equal(full.begin(), full.begin() + 2 * 505, cut.begin()));
    int16_t low = static_cast<int16_t>(static_cast<uint8_t>(units[512]));
    EXPECT_EQ(cut[2 * 505], low);
}

TEST(ImaAdpcmTest, DecodesAToneCloseToTheOriginal) {
    std::vector<int16_t> pcm = test::Sweep(200, 3400, 8080);
    std::string units = test::EncodeImaAdpcm(pcm);
    std::vector<int16_t> out(8080);
    ASSERT_EQ(ImaAdpcmDecodeBlock(Bytes(units), units.size(), out.data()), 8080u);
    EXPECT_GT(test::SnrDb(pcm, out), 20.0);
}

TEST(G711Test, MuLawFixedPoints) {
    EXPECT_EQ(MuLawToLinear(0x00), -32124);
    EXPECT_EQ(MuLawToLinear(0x7F), 0);
    EXPECT_EQ(MuLawToLinear(0x80), 32124);
    EXPECT_EQ(MuLawToLinear(0xFF), 0);
}

TEST(G711Test, ALawFixedPoints) {
    EXPECT_EQ(ALawToLinear(0xD5), 8);
    EXPECT_EQ(ALawToLinear(0x55), -8);
    EXPECT_EQ(ALawToLinear(0xAA), 32256);
    EXPECT_EQ(ALawToLinear(0x2A), -32256);
}

// All 256 codes must come back unchanged after expanding and recompressing.
TEST(G711Test, EveryCodeSurvivesExpandAndCompress) {
    for (int code = 0; code < 256; ++code) {
        auto byte = static_cast<uint8_t>(code);
        // 0x7F and 0xFF both mean zero; the encoder gives 0xFF for it.
        if (code != 0x7F) {
            EXPECT_EQ(test::LinearToMuLaw(MuLawToLinear(byte)), byte) << code;
        }
        EXPECT_EQ(test::LinearToALaw(ALawToLinear(byte)), byte) << code;
    }
}

class GsmDecodeTest : public ::testing::Test {
protected:
    std::vector<int16_t> pcm_ = test::Sweep(300, 3000, 8000);
    // One second is 8000 samples, which is 50 frames of 33 bytes, 1650 bytes in all.
    std::string frames_ = test::EncodeGsmFrames(pcm_);
    RecordingDecoder decoder_;
};

TEST_F(GsmDecodeTest, SampleCountsPerByteCount) {
    struct Case {
        int bytes;
        int samples;
    };
    // 32 bytes, less than a frame, give nothing. 33 bytes give 160 samples, while 34 and 66 both
    // give 320: a trailing part frame after a whole one still adds 160 samples.
    for (Case c : {Case{32, 0}, Case{33, 160}, Case{34, 320}, Case{66, 320}, Case{1650, 8000}}) {
        // Restart before each case so no state leaks from the last.
        decoder_.Restart();
        std::vector<int16_t> out(8000 + 160);
        int count = 0;
        decoder_.Decode(Bytes(frames_), c.bytes, out.data(), count);
        EXPECT_EQ(count, c.samples) << c.bytes << " bytes";
    }
}

TEST_F(GsmDecodeTest, OneStreamAcrossCallsMatchesOneCall) {
    std::vector<int16_t> whole(8000);
    int count = 0;
    decoder_.Decode(Bytes(frames_), 1650, whole.data(), count);
    ASSERT_EQ(count, 8000);
    // The lossy codec only has to clear 5 dB here; the test is about splitting.
    EXPECT_GT(test::SnrDb(pcm_, whole), 5.0);

    RecordingDecoder pieces;
    std::vector<int16_t> split(8000);
    count = 0;
    // 660 bytes is 20 frames and 990 is 30. Decoding them in two calls must give the samples of
    // one call.
    pieces.Decode(Bytes(frames_), 660, split.data(), count);
    int second = 0;
    pieces.Decode(Bytes(frames_) + 660, 990, split.data() + count, second);
    EXPECT_EQ(count + second, 8000);
    EXPECT_EQ(split, whole);
}

TEST_F(GsmDecodeTest, FrameWithABadSignatureIsSilence) {
    std::string bad = frames_.substr(0, 66);
    // Byte 33 starts the second frame. Replacing its high nibble breaks that frame's signature, so
    // the frame still counts 160 samples but all of them are zero.
    bad[33] = static_cast<char>((bad[33] & 0x0F) | 0x30);
    std::vector<int16_t> out(320, 99);
    int count = 0;
    decoder_.Decode(Bytes(bad), 66, out.data(), count);
    EXPECT_EQ(count, 320);
    EXPECT_TRUE(std::all_of(out.begin() + 160, out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace orvix
