// ConvertRecordingToWav: the WAVE headers written per coding, the statuses, and that an earlier
// export is never lost to a failed one.
#include "core/audio/WavConversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/audio/WavExportRun.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::U16At;
using test::U32At;

class WavConversionTest : public ::testing::Test {
protected:
    ExportStatus Convert(const std::string& sourceBytes, const char* name = "r.xtr") {
        source_ = dir_.Write(name, sourceBytes).string();
        return ConvertRecordingToWav(source_, Destination(), decoder_);
    }
    std::string Destination() const { return (dir_.Path() / "out" / "r.wav").string(); }
    std::string Written() const { return dir_.Read("out/r.wav"); }
    size_t FilesInOut() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.Path() / "out")) {
            ++n;
        }
        return n;
    }
    void SetUp() override { fs::create_directories(dir_.Path() / "out"); }

    test::TempDir dir_;
    std::string source_;
    RecordingDecoder decoder_;
};

TEST_F(WavConversionTest, ImaAdpcmHeaderCoversWholeBlocksOnly) {
    std::string audio(10000, '\x21');
    ASSERT_EQ(Convert(test::MakeXtr(audio, 17)), ExportStatus::kConverted);
    std::string wav = Written();
    ASSERT_EQ(wav.size(), 60u + 10000);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), 52u + 8192);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(wav, 16), 20u);
    EXPECT_EQ(U16At(wav, 20), 17);
    EXPECT_EQ(U16At(wav, 22), 1);
    EXPECT_EQ(U32At(wav, 24), 8000u);
    EXPECT_EQ(U32At(wav, 28), 4055u);
    EXPECT_EQ(U16At(wav, 32), 256);
    EXPECT_EQ(U16At(wav, 34), 4);
    EXPECT_EQ(U16At(wav, 36), 2);
    EXPECT_EQ(U16At(wav, 38), 505);
    EXPECT_EQ(wav.substr(40, 4), "fact");
    EXPECT_EQ(U32At(wav, 44), 4u);
    EXPECT_EQ(U32At(wav, 48), 16160u);
    EXPECT_EQ(wav.substr(52, 4), "data");
    EXPECT_EQ(U32At(wav, 56), 8192u);
    EXPECT_EQ(wav.substr(60), audio);
}

TEST_F(WavConversionTest, MuLawHeader) {
    std::string audio(8000, '\x7a');
    ASSERT_EQ(Convert(test::MakeXtr(audio, 7)), ExportStatus::kConverted);
    std::string wav = Written();
    ASSERT_EQ(wav.size(), 8058u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), 8050u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(wav, 16), 18u);
    EXPECT_EQ(U16At(wav, 20), 7);
    EXPECT_EQ(U16At(wav, 22), 1);
    EXPECT_EQ(U32At(wav, 24), 8000u);
    EXPECT_EQ(U32At(wav, 28), 8000u);
    EXPECT_EQ(U16At(wav, 32), 1);
    EXPECT_EQ(U16At(wav, 34), 8);
    EXPECT_EQ(U16At(wav, 36), 0);
    EXPECT_EQ(wav.substr(38, 4), "fact");
    EXPECT_EQ(U32At(wav, 42), 4u);
    EXPECT_EQ(U32At(wav, 46), 8000u);
    EXPECT_EQ(wav.substr(50, 4), "data");
    EXPECT_EQ(U32At(wav, 54), 8000u);
    EXPECT_EQ(wav.substr(58), audio);
}

TEST_F(WavConversionTest, OddMuLawDataGetsAPadByte) {
    ASSERT_EQ(Convert(test::MakeXtr(std::string(8001, '\x7a'), 7)), ExportStatus::kConverted);
    std::string wav = Written();
    ASSERT_EQ(wav.size(), 58u + 8001 + 1);
    EXPECT_EQ(U32At(wav, 4), 8001u + 50 + 1);
    EXPECT_EQ(U32At(wav, 54), 8001u);
}

TEST_F(WavConversionTest, GsmHeaderForOneSecond) {
    std::string frames = test::EncodeGsmFrames(test::Tone(440, 8000));
    ASSERT_EQ(frames.size(), 1650u);
    ASSERT_EQ(Convert(test::MakeXtr(frames, 49)), ExportStatus::kConverted);
    std::string wav = Written();
    // 8000 samples make 25 blocks of 65 bytes; the odd data size takes a pad byte.
    ASSERT_EQ(wav.size(), 60u + 1625 + 1);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), 1625u + 52 + 1);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(wav, 16), 20u);
    EXPECT_EQ(U16At(wav, 20), 49);
    EXPECT_EQ(U16At(wav, 22), 1);
    EXPECT_EQ(U32At(wav, 24), 8000u);
    EXPECT_EQ(U32At(wav, 28), 1625u);
    EXPECT_EQ(U16At(wav, 32), 65);
    EXPECT_EQ(U16At(wav, 34), 0);
    EXPECT_EQ(U16At(wav, 36), 2);
    EXPECT_EQ(U16At(wav, 38), 320);
    EXPECT_EQ(wav.substr(40, 4), "fact");
    EXPECT_EQ(U32At(wav, 44), 4u);
    EXPECT_EQ(U32At(wav, 48), 8000u);
    EXPECT_EQ(wav.substr(52, 4), "data");
    EXPECT_EQ(U32At(wav, 56), 1625u);
}

TEST_F(WavConversionTest, Statuses) {
    struct Case {
        const char* name;
        std::string bytes;
        ExportStatus status;
    };
    std::string gsm = test::EncodeGsmFrames(test::Tone(440, 8000));
    const Case cases[] = {
        {"header plus 32 bytes", test::MakeXtr(std::string(32, '\x7a'), 7),
         ExportStatus::kTooSmall},
        {"header only", test::MakeXtr("", 17), ExportStatus::kTooSmall},
        {"shorter than the header", std::string(100, '\0'), ExportStatus::kTooSmall},
        {"one GSM frame is under a second", test::MakeXtr(gsm.substr(0, 33), 49),
         ExportStatus::kNotWritable},
        {"GSM just under a second", test::MakeXtr(gsm.substr(0, 1617), 49),
         ExportStatus::kNotWritable},
        {"A-law", test::MakeXtr(std::string(8000, '\x55'), 6), ExportStatus::kOtherFormat},
        {"PCM tag", test::MakeXtr(std::string(8000, '\x55'), 1), ExportStatus::kOtherFormat},
        {"absurd tag", test::MakeXtr(std::string(8000, '\x55'), -123456),
         ExportStatus::kOtherFormat},
    };
    for (const auto& c : cases) {
        fs::remove(Destination());
        EXPECT_EQ(Convert(c.bytes), c.status) << c.name;
        EXPECT_FALSE(fs::exists(Destination())) << c.name;
        EXPECT_EQ(FilesInOut(), 0u) << c.name << ": no temporary file is left";
    }
    EXPECT_EQ(
        ConvertRecordingToWav((dir_.Path() / "missing.xtr").string(), Destination(), decoder_),
        ExportStatus::kSourceNotOpenable);
    EXPECT_EQ(ConvertRecordingToWav(dir_.Path().string(), Destination(), decoder_),
              ExportStatus::kSourceNotOpenable);
}

TEST_F(WavConversionTest, FailedExportKeepsTheEarlierFile) {
    dir_.Write("out/r.wav", "earlier export");
    EXPECT_EQ(Convert(test::MakeXtr(std::string(33, '\xd0'), 49)), ExportStatus::kNotWritable);
    EXPECT_EQ(Written(), "earlier export");
    EXPECT_EQ(Convert(test::MakeXtr(std::string(8000, '\x7a'), 6)), ExportStatus::kOtherFormat);
    EXPECT_EQ(Written(), "earlier export");

    EXPECT_EQ(Convert(test::MakeXtr(std::string(8000, '\x7a'), 7)), ExportStatus::kConverted);
    EXPECT_EQ(Written().size(), 8058u);
    EXPECT_EQ(FilesInOut(), 1u);
}

TEST_F(WavConversionTest, UnwritableDestinations) {
    std::string recording = test::MakeXtr(std::string(8000, '\x7a'), 7);
    source_ = dir_.Write("r.xtr", recording).string();
    EXPECT_EQ(
        ConvertRecordingToWav(source_, (dir_.Path() / "nofolder" / "r.wav").string(), decoder_),
        ExportStatus::kNotWritable);
    EXPECT_EQ(ConvertRecordingToWav(source_, (dir_.Path() / "out").string(), decoder_),
              ExportStatus::kNotWritable);
    // A source whose name holds no ".xtr" exported into its own folder would be its own target.
    std::string plain = dir_.Write("rec", recording).string();
    EXPECT_EQ(
        ConvertRecordingToWav(plain, MakeExportName(plain, dir_.Path().string() + "/"), decoder_),
        ExportStatus::kNotWritable);
    EXPECT_EQ(dir_.Read("rec"), recording);
}

TEST_F(WavConversionTest, ReadOnlySourceConverts) {
    source_ = dir_.Write("r.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7)).string();
    ASSERT_EQ(::chmod(source_.c_str(), 0444), 0);
    EXPECT_EQ(ConvertRecordingToWav(source_, Destination(), decoder_), ExportStatus::kConverted);
}

TEST_F(WavConversionTest, AudioIsTakenFromByte1440WhateverTheHeaderLengthSays) {
    test::XtrOptions options;
    options.formatTag = 7;
    options.headerLength = 2000;
    std::string audio(8000, '\x11');
    audio[0] = '\x22';
    ASSERT_EQ(Convert(test::MakeXtr(audio, options)), ExportStatus::kConverted);
    EXPECT_EQ(Written().substr(58), audio);
}

TEST(MakeExportNameTest, Cases) {
    struct Case {
        const char* source;
        const char* folder;
        const char* expected;
    };
    for (Case c : {
             Case{"G:\\RECORD\\201108\\20110810093015-I-123.xtr", "/home/u/Export/",
                  "/home/u/Export/20110810093015-I-123.wav"},
             Case{"/media/card/RECORD/201108/a.xtr", "/tmp/x/", "/tmp/x/a.wav"},
             Case{"20110810093015-I-123.xtr", "/out/", "/out/20110810093015-I-123.wav"},
             Case{"/a/b.xtr.xtr", "/out/", "/out/b.wav.wav"},
             Case{"/rec.xtr/inside.xtr", "/out/", "/out/inside.wav"},
             Case{"C:\\a/b\\c.xtr", "/out/", "/out/c.wav"},
             Case{"/rec.xtr/plain", "/out/", "/out/plain"},
             Case{"a.xtr", "C:\\", "C:\\a.wav"},
         }) {
        EXPECT_EQ(MakeExportName(c.source, c.folder), c.expected) << c.source;
    }
}

TEST(WavExportRunTest, StatusPerRowProgressAndStop) {
    test::TempDir dir;
    std::vector<std::string> sources = {
        dir.Write("a.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7)).string(),
        dir.Write("b.xtr", test::MakeXtr("", 7)).string(),
        (dir.Path() / "missing.xtr").string(),
        dir.Write("c.xtr", test::MakeXtr(std::string(8000, '\x7a'), 6)).string(),
    };
    fs::create_directories(dir.Path() / "out");
    std::string folder = (dir.Path() / "out").string() + "/";
    RecordingDecoder decoder;
    std::atomic<int> stop{0};
    std::vector<size_t> progress;
    std::vector<ExportStatus> statuses;
    WavExportCallbacks callbacks;
    callbacks.progress = [&](size_t p) { progress.push_back(p); };
    callbacks.rowDone = [&](size_t row, const std::string& destination, ExportStatus status) {
        EXPECT_EQ(row, statuses.size());
        EXPECT_EQ(destination, MakeExportName(sources[row], folder));
        statuses.push_back(status);
    };
    EXPECT_EQ(RunWavExport(sources, folder, decoder, stop, callbacks), 4u);
    EXPECT_EQ(statuses, (std::vector<ExportStatus>{
                            ExportStatus::kConverted, ExportStatus::kTooSmall,
                            ExportStatus::kSourceNotOpenable, ExportStatus::kOtherFormat}));
    EXPECT_EQ(progress, (std::vector<size_t>{0, 1, 2, 3, 4}));

    // The flag is read before each row: set during row 1, the run ends before row 2.
    statuses.clear();
    progress.clear();
    callbacks.rowDone = [&](size_t, const std::string&, ExportStatus status) {
        statuses.push_back(status);
        if (statuses.size() == 2) {
            stop = 1;
        }
    };
    EXPECT_EQ(RunWavExport(sources, folder, decoder, stop, callbacks), 2u);
    EXPECT_EQ(statuses.size(), 2u);
    EXPECT_EQ(progress.back(), 2u);

    stop = 0;
    int asked = 0;
    callbacks.stillWanted = [&] { return ++asked <= 1; };
    EXPECT_EQ(RunWavExport(sources, folder, decoder, stop, callbacks), 1u);
}

TEST(WavExportRunTest, StatusNamesForTheCommandLine) {
    EXPECT_STREQ(ExportStatusName(ExportStatus::kConverted), "converted");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kSourceNotOpenable), "source-not-openable");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kTooSmall), "too-small");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kOutOfMemory), "out-of-memory");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kNotWritable), "not-writable");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kOtherFormat), "other-format");
    EXPECT_EQ(ExportStatusText(ExportStatus::kOtherFormat), "");
}

}  // namespace
}  // namespace orvix
