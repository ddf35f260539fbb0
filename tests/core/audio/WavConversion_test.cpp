// ConvertRecordingToWav: the WAVE headers written per coding, the statuses, and that an earlier
// export is never lost to a failed one.
#include "core/audio/WavConversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/audio/WavExportRun.h"
#include "core/platform/File.h"
#include "core/settings/Settings.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Each conversion writes its source into the temp dir and targets out/r.wav. SetUp creates out/,
// so FilesInOut can show what a failed export left beside the target. All Convert calls in a test
// share one decoder_.
class WavConversionTest : public ::testing::Test {
protected:
    // source_ keeps the last source path for tests that call ConvertRecordingToWav directly.
    ExportStatus Convert(const std::string& sourceBytes, const char* name = "r.xtr") {
        source_ = dir_.Write(name, sourceBytes).string();
        return ConvertRecordingToWav(source_, Destination(), decoder_);
    }
    std::string Destination() const { return (dir_.Path() / "out" / "r.wav").string(); }
    std::string Written() const { return dir_.Read("out/r.wav"); }
    // Counts every entry in out/, including the target, so a leftover temporary file raises the
    // count.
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

// The bytes of a mono 8000 Hz WAVE header: RIFF, fmt (with the samples per block when the
// chunk is 20 bytes, an empty extension when 18), fact and data.
struct WaveHeader {
    // riffSize is the file size less 8. With the 20-byte fmt chunk the header is 60 bytes, so
    // riffSize is 52 plus data. With 18 bytes it is 58, so 50 plus data. Add one more for a pad
    // byte after odd data.
    uint32_t riffSize;
    uint32_t fmtSize;
    uint16_t formatTag;
    // IMA: 8000 * 256 / 505 rounded down gives 4055. GSM: 25 blocks of 65 bytes a second gives
    // 1625. G.711: 8000.
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    // Written only when fmtSize is 20, after an extension size of 2. An 18-byte chunk writes an
    // extension size of 0 and ignores this field.
    uint16_t samplesPerBlock;
    // Samples in the data; the fact chunk holds it at byte 48.
    uint32_t factSamples;
    // The data chunk size excludes the pad byte, which only riffSize and the file size count.
    uint32_t dataSize;

    // le appends the low size bytes of v, lowest first, so le(8000, 4) appends 40 1F 00 00. The
    // header is fixed at one channel and 8000 Hz.
    std::string Bytes() const {
        std::string out;
        auto le = [&out](uint32_t v, int size) {
            for (int i = 0; i < size; ++i) {
                out += static_cast<char>(v >> (8 * i));
            }
        };
        out += "RIFF";
        le(riffSize, 4);
        out += "WAVEfmt ";
        le(fmtSize, 4);
        le(formatTag, 2);
        le(1, 2);
        le(8000, 4);
        le(bytesPerSecond, 4);
        le(blockAlign, 2);
        le(bitsPerSample, 2);
        if (fmtSize == 20) {
            le(2, 2);
            le(samplesPerBlock, 2);
        } else {
            le(0, 2);
        }
        out += "fact";
        le(4, 4);
        le(factSamples, 4);
        out += "data";
        le(dataSize, 4);
        return out;
    }
};

TEST_F(WavConversionTest, HeadersPerCoding) {
    const std::string ima(10000, '\x21');
    const std::string mu(8000, '\x7a');
    const std::string aLaw(8001, '\xd5');
    const std::string muOdd(8001, '\x7a');
    const std::string gsm = test::EncodeGsmFrames(test::Tone(440, 8000));
    // 8000 samples at 160 a frame make 50 frames of 33 bytes, 1650 bytes. This pins the frame size
    // that the GSM cases rely on.
    ASSERT_EQ(gsm.size(), 1650u);
    // 51 * 160 samples give 51 frames, an odd count, so the last 65-byte block has only one real
    // frame.
    const std::string gsmOdd = test::EncodeGsmFrames(test::Tone(440, 51 * 160));
    // fileSize is the header, 60 or 58 bytes, plus data plus any pad byte. For IMA, 10000 bytes
    // keep 9984, dropping the trailing 16.
    const struct {
        const char* name;
        std::string recording;
        WaveHeader header;
        std::string data;  // what follows the header; empty: not compared (GSM is repacked)
        size_t fileSize;
    } cases[] = {
        // 39 whole 256-byte units; the part unit after them is left out.
        {"IMA ADPCM keeps every whole unit",
         test::MakeXtr(ima, 17),
         {52 + 9984, 20, 17, 4055, 256, 4, 505, 39 * 505, 9984},
         ima.substr(0, 9984),
         60 + 9984},
        {"IMA ADPCM of whole units only",
         test::MakeXtr(ima.substr(0, 4096), 17),
         {52 + 4096, 20, 17, 4055, 256, 4, 505, 8080, 4096},
         ima.substr(0, 4096),
         60 + 4096},
        {"mu-law", test::MakeXtr(mu, 7), {8050, 18, 7, 8000, 1, 8, 0, 8000, 8000}, mu, 8058},
        {"A-law, odd: the same bytes and a pad byte",
         test::MakeXtr(aLaw, 6),
         {8001 + 50 + 1, 18, 6, 8000, 1, 8, 0, 8001, 8001},
         aLaw + '\0',
         58 + 8001 + 1},
        {"odd mu-law data gets a pad byte",
         test::MakeXtr(muOdd, 7),
         {8001 + 50 + 1, 18, 7, 8000, 1, 8, 0, 8001, 8001},
         muOdd + '\0',
         58 + 8001 + 1},
        // 8000 samples make 25 blocks of 65 bytes; the odd data size takes a pad byte.
        {"GSM, one second",
         test::MakeXtr(gsm, 49),
         {1625 + 52 + 1, 20, 49, 1625, 65, 0, 320, 8000, 1625},
         {},
         60 + 1625 + 1},
        // 51 frames fill 26 blocks, the last padded with a silent frame the count leaves out.
        {"GSM, odd frame count",
         test::MakeXtr(gsmOdd, 49),
         {1690 + 52, 20, 49, 1625, 65, 0, 320, 51 * 160, 1690},
         {},
         60 + 1690},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is removed first, so a file left by one case cannot pass for the next.
        fs::remove(Destination());
        ASSERT_EQ(Convert(c.recording), ExportStatus::kConverted);
        const std::string wav = Written();
        ASSERT_EQ(wav.size(), c.fileSize);
        const std::string header = c.header.Bytes();
        // The header is compared byte for byte. The data after it is compared only for G.711 and
        // IMA, whose bytes are copied unchanged.
        EXPECT_EQ(wav.substr(0, header.size()), header);
        if (!c.data.empty()) {
            EXPECT_TRUE(wav.substr(header.size()) == c.data);
        }
    }
}

// A frame with a bad signature before a good one plays as silence, which no frame parameters can
// say: such a recording is decoded and encoded again (past a minute on two threads), every block
// written over whatever the repacking had written before it met the frame. (Damaged frames at the
// end are left out instead: WavPeers_test.)
TEST_F(WavConversionTest, GsmWithADamagedFrameIsCodedAgain) {
    // 70 seconds plus one frame: 560160 samples, 3501 frames, an odd count.
    const std::vector<int16_t> pcm = test::Sweep(200, 3400, 70 * 8000 + 160);
    const std::string frames = test::EncodeGsmFrames(pcm);
    const size_t count = frames.size() / 33;
    // Damages the first frame, one in the middle and the second to last. The last frame stays
    // whole, so a good frame always follows the damaged one.
    for (size_t damaged : {size_t{0}, count / 2, count - 2}) {
        SCOPED_TRACE(damaged);
        std::string recording = frames;
        // The first byte of the chosen 33-byte frame becomes 0x1f.
        recording[damaged * 33] = '\x1f';
        fs::remove(Destination());
        ASSERT_EQ(Convert(test::MakeXtr(recording, 49)), ExportStatus::kConverted);
        const std::string wav = Written();
        // The size matches a clean recording: (3501 + 1) / 2 = 1751 blocks of 65 bytes is 113815
        // bytes. That is odd, so a pad byte is added, plus the 60-byte header.
        ASSERT_EQ(wav.size(), 60 + (count + 1) / 2 * 65 + 1);
        // The fact chunk counts every frame, the damaged one included: 3501 * 160.
        EXPECT_EQ(test::U32At(wav, 48), count * 160);

        // The reference is what the decoder plays from the damaged recording, sized for every
        // frame before Decode writes into it.
        std::vector<int16_t> played;
        RecordingDecoder decoder;
        played.resize(count * 160);
        int n = 0;
        decoder.Decode(reinterpret_cast<const uint8_t*>(recording.data()),
                       static_cast<int>(recording.size()), played.data(), n);
        std::vector<int16_t> second =
            test::DecodeGsmWav49(std::string_view(wav).substr(60, (count + 1) / 2 * 65));
        // Cuts the decoded WAVE data to the reference length, or pads it with zeros, before the
        // SNR is taken.
        second.resize(played.size());
        // A second generation of the codec: about 18 dB; garbled or misplaced blocks give 0.
        EXPECT_GT(test::SnrDb(played, second), 12.0);
    }
}

// Each case refuses the export and leaves neither the target nor a temporary file. 32 bytes of
// data or none is too small. GSM below 50 frames (1617 bytes is 49) is under a second. IMA below
// one 256-byte unit is too small. PCM or a negative tag is another format.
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
         ExportStatus::kUnderASecond},
        {"GSM just under a second", test::MakeXtr(gsm.substr(0, 1617), 49),
         ExportStatus::kUnderASecond},
        {"IMA ADPCM shorter than a unit", test::MakeXtr(std::string(255, '\x21'), 17),
         ExportStatus::kTooSmall},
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
    // A missing file and a directory given as the source both fail before any output is made.
    EXPECT_EQ(
        ConvertRecordingToWav((dir_.Path() / "missing.xtr").string(), Destination(), decoder_),
        ExportStatus::kSourceNotOpenable);
    EXPECT_EQ(ConvertRecordingToWav(dir_.Path().string(), Destination(), decoder_),
              ExportStatus::kSourceNotOpenable);
}

TEST_F(WavConversionTest, FailedExportKeepsTheEarlierFile) {
    // The earlier export must survive two refusals before any write (under a second, and tag 85)
    // and two failures during the write.
    dir_.Write("out/r.wav", "earlier export");
    EXPECT_EQ(Convert(test::MakeXtr(std::string(33, '\xd0'), 49)), ExportStatus::kUnderASecond);
    EXPECT_EQ(Written(), "earlier export");
    EXPECT_EQ(Convert(test::MakeXtr(std::string(8000, '\x7a'), 85)), ExportStatus::kOtherFormat);
    EXPECT_EQ(Written(), "earlier export");

    // A disk that fills up half way, or a flush that fails.
    for (FileFault fault : {FileFault{.failAfterBytes = 4000}, FileFault{.failSync = true}}) {
        // 4000 bytes is about half of the 8058-byte file that 8000 mu-law bytes make.
        ScopedFileFault disk(dir_.Path() / "out", fault);
        EXPECT_EQ(Convert(test::MakeXtr(std::string(8000, '\x7a'), 7)), ExportStatus::kNotWritable);
        EXPECT_EQ(Written(), "earlier export");
        EXPECT_EQ(FilesInOut(), 1u) << "no temporary file is left";
    }

    // With no fault set, the same recording replaces the earlier file: a 58-byte header plus 8000
    // bytes. Only that one file is left in out/.
    EXPECT_EQ(Convert(test::MakeXtr(std::string(8000, '\x7a'), 7)), ExportStatus::kConverted);
    EXPECT_EQ(Written().size(), 8058u);
    EXPECT_EQ(FilesInOut(), 1u);
}

TEST_F(WavConversionTest, UnwritableDestinations) {
    std::string recording = test::MakeXtr(std::string(8000, '\x7a'), 7);
    source_ = dir_.Write("r.xtr", recording).string();
    // A missing folder and a target that is itself a directory both give kNotWritable.
    EXPECT_EQ(
        ConvertRecordingToWav(source_, (dir_.Path() / "nofolder" / "r.wav").string(), decoder_),
        ExportStatus::kNotWritable);
    EXPECT_EQ(ConvertRecordingToWav(source_, (dir_.Path() / "out").string(), decoder_),
              ExportStatus::kNotWritable);
    // A source whose name holds no ".xtr" exported into its own folder would be its own target.
    std::string plain = dir_.Write("rec", recording).string();
    // MakeExportName leaves "rec" unchanged, so the target is the source's own path. The export is
    // refused, and the source bytes are then checked to be unchanged.
    EXPECT_EQ(
        ConvertRecordingToWav(plain, MakeExportName(plain, dir_.Path().string() + "/"), decoder_),
        ExportStatus::kNotWritable);
    EXPECT_EQ(dir_.Read("rec"), recording);
}

TEST_F(WavConversionTest, ReadOnlySourceConverts) {
    source_ = dir_.Write("r.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7)).string();
    // Mode 0444 leaves the source read-only, and the export must still succeed.
    ASSERT_EQ(::chmod(source_.c_str(), 0444), 0);
    EXPECT_EQ(ConvertRecordingToWav(source_, Destination(), decoder_), ExportStatus::kConverted);
}

TEST_F(WavConversionTest, AudioIsTakenFromByte1440WhateverTheHeaderLengthSays) {
    test::XtrOptions options;
    options.formatTag = 7;
    // headerLength says 2000, yet the distinct first audio byte 0x22 must be the first byte after
    // the 58-byte mu-law header.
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

// Failing rows do not end the run: rows 1 to 3 fail, yet all four are reported in order, each with
// the destination MakeExportName builds. progress gets 0 before the first row and the count done
// after each row.
TEST(WavExportRunTest, StatusPerRowProgressAndStop) {
    test::TempDir dir;
    std::vector<std::string> sources = {
        dir.Write("a.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7)).string(),
        dir.Write("b.xtr", test::MakeXtr("", 7)).string(),
        (dir.Path() / "missing.xtr").string(),
        dir.Write("c.xtr", test::MakeXtr(std::string(8000, '\x7a'), 85)).string(),
    };
    fs::create_directories(dir.Path() / "out");
    std::string folder = (dir.Path() / "out").string() + "/";
    RecordingDecoder decoder;
    // The stop flag is shared with the run. Any value other than 0 asks it to end.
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
    // stop is reset to 0, so only stillWanted ends this run. It is true only on its first call,
    // and one row is done.
    callbacks.stillWanted = [&] { return ++asked <= 1; };
    EXPECT_EQ(RunWavExport(sources, folder, decoder, stop, callbacks), 1u);
}

TEST(WavExportRunTest, StatusNamesForTheCommandLine) {
    // These names are fixed strings, compared exactly.
    EXPECT_STREQ(ExportStatusName(ExportStatus::kConverted), "converted");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kSourceNotOpenable), "source-not-openable");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kTooSmall), "too-small");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kOutOfMemory), "out-of-memory");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kNotWritable), "not-writable");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kOtherFormat), "other-format");
    EXPECT_STREQ(ExportStatusName(ExportStatus::kUnderASecond), "under-a-second");
}

// Every failure shows as failed with its own reason: none is left blank, none borrows another's.
TEST(WavExportRunTest, EveryFailureSaysWhy) {
    const ExportStatus failures[] = {ExportStatus::kSourceNotOpenable, ExportStatus::kTooSmall,
                                     ExportStatus::kOutOfMemory,       ExportStatus::kNotWritable,
                                     ExportStatus::kOtherFormat,       ExportStatus::kUnderASecond};
    // reasons[i] is the string id expected for failures[i], so the two arrays must keep the same
    // order.
    const int reasons[] = {210, 211, 212, 213, 226, 225};
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(ExportStatusName(failures[i]));
        ASSERT_NE(GetLangString(reasons[i]), "");
        // The text is string 204, then the reason in parentheses, and each reason string must be
        // non-empty.
        EXPECT_EQ(ExportStatusText(failures[i]),
                  GetLangString(204) + " (" + GetLangString(reasons[i]) + ")");
    }
}

// The files go into the folder named, with or without a separator at its end; without a folder
// nothing is written anywhere.
TEST(WavExportRunTest, FilesGoIntoTheFolderNamed) {
    test::TempDir dir;
    const std::vector<std::string> sources = {
        dir.Write("a.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7)).string()};
    fs::create_directories(dir.Path() / "out");
    RecordingDecoder decoder;
    std::atomic<int> stop{0};
    // Both folder spellings must give out/a.wav. A file named outa.wav would mean the name was
    // glued to a folder with no separator.
    for (const std::string& folder :
         {(dir.Path() / "out").string(), (dir.Path() / "out").string() + "/"}) {
        SCOPED_TRACE(folder);
        fs::remove(dir.Path() / "out/a.wav");
        std::vector<std::pair<std::string, ExportStatus>> rows;
        WavExportCallbacks callbacks;
        callbacks.rowDone = [&](size_t, const std::string& destination, ExportStatus status) {
            rows.emplace_back(destination, status);
        };
        EXPECT_EQ(RunWavExport(sources, folder, decoder, stop, callbacks), 1u);
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, ExportStatus>>{
                            {(dir.Path() / "out/a.wav").string(), ExportStatus::kConverted}}));
        EXPECT_TRUE(fs::is_regular_file(dir.Path() / "out/a.wav"));
        EXPECT_FALSE(fs::exists(dir.Path() / "outa.wav"));
    }

    // The empty folder runs with out/ as the working directory, so a name made relative to it
    // would land in out/. The cwd is restored right after the run, before any check.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.Path() / "out");
    fs::remove(dir.Path() / "out/a.wav");
    // status starts as kConverted, so a run that never calls rowDone also fails the check below.
    ExportStatus status = ExportStatus::kConverted;
    WavExportCallbacks callbacks;
    callbacks.rowDone = [&](size_t, const std::string&, ExportStatus s) { status = s; };
    RunWavExport(sources, "", decoder, stop, callbacks);
    fs::current_path(cwd);
    EXPECT_EQ(status, ExportStatus::kNotWritable);
    // No file was written, not even a temporary one.
    EXPECT_TRUE(fs::is_empty(dir.Path() / "out"));
}

}  // namespace
}  // namespace orvix
