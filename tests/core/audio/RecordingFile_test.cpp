// Recording kinds, the playback layout per coding and how files are cut into blocks.
#include "core/audio/RecordingFile.h"

#include <gtest/gtest.h>

#include "core/audio/PlaybackBlockDecoder.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

TEST(RecordingKindTest, XtrIsFoundAnywhereAndCaseSensitive) {
    EXPECT_TRUE(IsXtrRecording("/card/RECORD/201108/20110810093015-I-123.xtr"));
    EXPECT_TRUE(IsXtrRecording("/a.xtr.bak/b.wav"));
    EXPECT_FALSE(IsXtrRecording("/card/RECORD/201108/20110810093015-I-123.XTR"));
    EXPECT_FALSE(IsXtrRecording("/card/201108/20110810093015-I-123.wav"));
}

// Each header tag selects its coding, block size and output type; tags outside those listed, such
// as 1 or -5, fall back to tag 7's layout. The data offset is always the header's length field,
// here 1440.
TEST(RecordingLayoutTest, PerFormatTag) {
    struct Case {
        int32_t tag;
        int32_t coding;
        int32_t blockBytes;
        int32_t outputType;
    };
    for (Case c : {Case{49, 49, 1650, WAVEOUT_PCM16}, Case{17, 17, 4096, WAVEOUT_IMA_ADPCM},
                   Case{7, 7, 8000, WAVEOUT_MULAW}, Case{6, 6, 8000, WAVEOUT_ALAW},
                   Case{1, 7, 8000, WAVEOUT_MULAW}, Case{-5, 7, 8000, WAVEOUT_MULAW}}) {
        PlaybackLayout layout = LayoutForXtr(XtrHeader{1440, c.tag});
        EXPECT_EQ(layout.formatTag, c.coding) << c.tag;
        EXPECT_EQ(layout.blockBytes, c.blockBytes) << c.tag;
        EXPECT_EQ(layout.outputType, c.outputType) << c.tag;
        EXPECT_EQ(layout.dataOffset, 1440) << c.tag;
    }
}

class RecordingFileTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    RecordingFile file_;
};

// Three blocks of encoded tone plus one extra byte make four blocks, the last holding that one
// byte. Decoding it still gives 505 samples, the first equal to that byte, and asking for block 4
// returns null.
TEST_F(RecordingFileTest, RecorderWavLastBlockOfOneByte) {
    std::string units = test::EncodeImaAdpcm(test::Tone(500, 3 * 8080));
    units.push_back('\x10');
    auto path = dir_.Write("20110810093015-I-1.wav", test::MakeRecorderWav(units));
    ASSERT_EQ(file_.Open(path.string()), RecordingFile::OpenResult::kOk);
    EXPECT_FALSE(file_.IsXtr());
    EXPECT_EQ(file_.BlockCount(), 4);
    int bytes = 0;
    const uint8_t* block = file_.BlockData(3, bytes);
    ASSERT_EQ(bytes, 1);
    RecordingDecoder gsm;
    int16_t samples[kMaxBlockSamples];
    EXPECT_EQ(DecodePlaybackBlock(file_.Layout().formatTag, block, bytes, gsm, samples), 505);
    EXPECT_EQ(samples[0], 0x10);
    EXPECT_EQ(file_.BlockData(4, bytes), nullptr);
}

// The header's length field, 2000, is used as the data offset, so the single block holds the
// file's bytes from offset 2000 to its end: 1440 + 8000 - 2000.
TEST_F(RecordingFileTest, PlayerTakesTheDataOffsetFromTheHeader) {
    test::XtrOptions options;
    options.formatTag = 7;
    options.headerLength = 2000;
    auto path = dir_.Write("r.xtr", test::MakeXtr(std::string(8000, '\x55'), options));
    ASSERT_EQ(file_.Open(path.string()), RecordingFile::OpenResult::kOk);
    EXPECT_EQ(file_.Layout().dataOffset, 2000);
    EXPECT_EQ(file_.BlockCount(), 1);
    int bytes = 0;
    file_.BlockData(0, bytes);
    EXPECT_EQ(bytes, 1440 + 8000 - 2000);
}

// A negative header length, or one past the end of the file (9441 is one more than 1440 + 8000),
// is refused as shorter than the header and leaves no blocks.
TEST_F(RecordingFileTest, BadHeaderLengthsGiveNoBlocks) {
    for (int32_t headerLength : {-1, -100000, 9441, 1 << 30}) {
        test::XtrOptions options;
        options.headerLength = headerLength;
        auto path = dir_.Write("r.xtr", test::MakeXtr(std::string(8000, '\x55'), options));
        EXPECT_EQ(file_.Open(path.string()), RecordingFile::OpenResult::kShorterThanHeader)
            << headerLength;
        EXPECT_EQ(file_.BlockCount(), 0);
    }
}

// A header with no data and a truncated header both count as shorter than the header, an empty WAV
// as empty, and a path that does not exist as not openable.
TEST_F(RecordingFileTest, FileAsLongAsItsHeaderOrEmpty) {
    EXPECT_EQ(file_.Open(dir_.Write("a.xtr", test::MakeXtr("", 49)).string()),
              RecordingFile::OpenResult::kShorterThanHeader);
    EXPECT_EQ(file_.Open(dir_.Write("b.wav", "").string()), RecordingFile::OpenResult::kEmpty);
    EXPECT_EQ(file_.Open(dir_.Write("c.xtr", "XTR1\x10").string()),
              RecordingFile::OpenResult::kShorterThanHeader);
    EXPECT_EQ(file_.Open((dir_.Path() / "none.xtr").string()),
              RecordingFile::OpenResult::kNotOpenable);
}

// The bstart and bend times in the header's text give a marked segment of 5 to 9 seconds within
// the ten blocks.
TEST_F(RecordingFileTest, MarkedSegmentFromTheTextArea) {
    auto path = dir_.Write(
        "r.xtr", test::MakeXtr(std::string(1650 * 10, '\0'), 49,
                               "Note\r\n<bookmark><bstart>00:00:05</bstart><bend>00:00:09</bend>"
                               "<bookmark>"));
    ASSERT_EQ(file_.Open(path.string()), RecordingFile::OpenResult::kOk);
    EXPECT_TRUE(file_.HasMarkedSegment());
    EXPECT_EQ(file_.SegmentStart(), 5);
    EXPECT_EQ(file_.SegmentEnd(), 9);
}

// Twenty bytes decode to 160 samples and forty to 320, while zero bytes or the unknown tag 99 give
// no samples.
TEST(PlaybackBlockTest, GsmPartFrameAtTheEndIsPadded) {
    std::string frames = test::EncodeGsmFrames(test::Tone(300, 320));
    RecordingDecoder gsm;
    int16_t samples[kMaxBlockSamples];
    const auto* bytes = reinterpret_cast<const uint8_t*>(frames.data());
    EXPECT_EQ(DecodePlaybackBlock(kFormatGsm610, bytes, 20, gsm, samples), 160);
    EXPECT_EQ(DecodePlaybackBlock(kFormatGsm610, bytes, 40, gsm, samples), 320);
    EXPECT_EQ(DecodePlaybackBlock(kFormatGsm610, bytes, 0, gsm, samples), 0);
    EXPECT_EQ(DecodePlaybackBlock(99, bytes, 40, gsm, samples), 0);
}

}  // namespace
}  // namespace orvix
