// orvix-cli info, decode and export-wav, run as a program.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/audio/G711.h"
#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingFile.h"
#include "support/TempDir.h"
#include "support/audio/PeerDecoders.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

using test::ShellQuote;

struct CliRun {
    int status;
    std::string out;
};

// Builds one shell command from the orvix-cli in ORVIX_BIN_DIR and the arguments as given, so
// callers must quote each path with ShellQuote. Standard error is discarded, so `out` holds
// standard output only and the expected texts below can be compared whole.
CliRun Cli(const std::string& arguments) {
    CliRun run;
    run.status = test::RunCommand(
        ShellQuote(std::string(ORVIX_BIN_DIR) + "/orvix-cli") + " " + arguments + " 2>/dev/null",
        &run.out);
    return run;
}

// Each test gets its own temporary directory. Write returns the file's path as a string, ready to
// be quoted into a command line.
class AudioCliTest : public ::testing::Test {
protected:
    std::string Write(const char* name, const std::string& bytes) {
        return dir_.Write(name, bytes).string();
    }
    test::TempDir dir_;
};

// 30 seconds of tone at 8000 samples per second, GSM-encoded. The expected JSON reports 30 blocks
// of 1650 bytes. It takes the note from the text before the bookmark tag, and the marked segment
// (5 to 9) from bstart and bend.
TEST_F(AudioCliTest, InfoOfAnXtrRecording) {
    std::string frames = test::EncodeGsmFrames(test::Tone(400, 30 * 8000));
    std::string path =
        Write("20110810093015-I-123.xtr",
              test::MakeXtr(frames, 49,
                            "Call back\r\n<bookmark><bstart>00:00:05</bstart><bend>00:00:09</bend>"
                            "<bookmark>"));
    CliRun run = Cli("info --json " + ShellQuote(path));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "{\"kind\":\"xtr\",\"formatTag\":49,\"dataOffset\":1440,\"blockBytes\":1650,"
              "\"blocks\":30,\"listSeconds\":30,\"logSeconds\":30,"
              "\"markedSegment\":{\"start\":5,\"end\":9},\"note\":\"Call back\"}\n");
}

// The 100 zero bytes lengthen the data past the encoded tone. The expected JSON then reports 3
// blocks of 4096 bytes and 3 list seconds, but 2 log seconds.
TEST_F(AudioCliTest, InfoOfARecorderWav) {
    std::string units = test::EncodeImaAdpcm(test::Tone(400, 2 * 8080));
    units.append(100, '\0');
    std::string path = Write("20110810093015-O-5.wav", test::MakeRecorderWav(units));
    CliRun run = Cli("info --json " + ShellQuote(path));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "{\"kind\":\"wav\",\"formatTag\":17,\"dataOffset\":60,\"blockBytes\":4096,"
              "\"blocks\":3,\"listSeconds\":3,\"logSeconds\":2,\"markedSegment\":null,"
              "\"note\":null}\n");
}

// A file that is not there and a command with no file both give exit status 1.
TEST_F(AudioCliTest, InfoOfAMissingFileIsBadInput) {
    EXPECT_EQ(Cli("info " + ShellQuote((dir_.Path() / "none.xtr").string())).status, 1);
    EXPECT_EQ(Cli("info").status, 1);
}

// The kind comes from the name as everywhere else; the file is described, and refused as empty.
TEST_F(AudioCliTest, InfoOfAnEmptyRecording) {
    // The kind is expected from the extension alone: ".xtr" gives "xtr", anything else "wav". Both
    // files are empty.
    for (const char* name : {"20110810093015-I-1.xtr", "20110810093015-I-1.wav"}) {
        const std::string kind = std::filesystem::path(name).extension() == ".xtr" ? "xtr" : "wav";
        const std::string path = Write(name, "");
        CliRun json = Cli("info --json " + ShellQuote(path));
        EXPECT_EQ(json.status, 1) << name;
        // An rfind from position 0 that returns 0 checks that the output starts with the kind, in
        // JSON and in plain text alike. The exit status is still 1.
        EXPECT_EQ(json.out.rfind("{\"kind\":\"" + kind + "\",", 0), 0u) << json.out;
        EXPECT_NE(json.out.find("\"blocks\":0,"), std::string::npos) << json.out;
        CliRun text = Cli("info " + ShellQuote(path));
        EXPECT_EQ(text.status, 1) << name;
        EXPECT_EQ(text.out.rfind("kind: " + kind + "\n", 0), 0u) << text.out;
        EXPECT_NE(text.out.find("\nblocks: 0\n"), std::string::npos) << text.out;
    }
}

// The expected bytes come from the player's own path (RecordingFile blocks through
// DecodePlaybackBlock), so `decode` must write exactly what playback would produce for every
// format tag here.
TEST_F(AudioCliTest, DecodeWritesWhatThePlayerDecodes) {
    std::vector<int16_t> pcm = test::Sweep(200, 3400, 20000);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string gsm = test::EncodeGsmFrames(pcm);
    // Dropping the last 10 bytes leaves a part frame, which must still decode the same way in both
    // paths.
    gsm.resize(gsm.size() - 10);  // a part frame at the end
    const Case cases[] = {
        {"g.xtr", test::MakeXtr(gsm, 49)},
        {"i.xtr", test::MakeXtr(test::EncodeImaAdpcm(pcm), 17)},
        {"m.xtr", test::MakeXtr(test::EncodeMuLaw(pcm), 7)},
        {"a.xtr", test::MakeXtr(test::EncodeALaw(pcm), 6)},
        {"u.xtr", test::MakeXtr(test::EncodeMuLaw(pcm), 1234)},
        {"r.wav", test::MakeRecorderWav(test::EncodeImaAdpcm(pcm))},
    };
    for (const auto& c : cases) {
        std::string path = Write(c.name, c.bytes);
        std::string out = (dir_.Path() / "out.raw").string();
        ASSERT_EQ(Cli("decode " + ShellQuote(path) + " " + ShellQuote(out)).status, 0) << c.name;

        RecordingFile file;
        ASSERT_EQ(file.Open(path), RecordingFile::OpenResult::kOk);
        // One decoder serves every block in turn, so any state it carries passes from block to
        // block as in playback.
        RecordingDecoder gsmDecoder;
        std::string expected;
        int16_t samples[kMaxBlockSamples];
        for (int64_t b = 0; b < file.BlockCount(); ++b) {
            int n = 0;
            const uint8_t* block = file.BlockData(b, n);
            int count = DecodePlaybackBlock(file.Layout().formatTag, block, n, gsmDecoder, samples);
            // Samples are written low byte first, as 16-bit little-endian raw audio.
            for (int i = 0; i < count; ++i) {
                expected.push_back(static_cast<char>(samples[i] & 0xFF));
                expected.push_back(static_cast<char>((samples[i] >> 8) & 0xFF));
            }
        }
        EXPECT_EQ(dir_.Read("out.raw"), expected) << c.name;
        // Even with the part frame cut off, the output holds at least two bytes per input sample.
        EXPECT_GE(expected.size(), pcm.size() * 2) << c.name;
    }
    // A-law is heard, not silent.
    std::string alaw = dir_.Read("out.raw");
    EXPECT_NE(alaw, std::string(alaw.size(), '\0'));
}

// The exported GSM file holds the recording's own frames: libgsm and sox decode it to the bytes
// `decode` writes (on two threads for a recording this long), up to the sample count in its
// header, which leaves out the silent frame padding an odd frame count.
TEST_F(AudioCliTest, ExportedGsmDecodesToWhatDecodeWrites) {
    const std::string path = Write(
        "g.xtr", test::MakeXtr(test::EncodeGsmFrames(test::Sweep(200, 3400, 3501 * 160)), 49));
    std::filesystem::create_directories(dir_.Path() / "out");
    ASSERT_EQ(Cli("export-wav " + ShellQuote(path) + " --to " +
                  ShellQuote((dir_.Path() / "out").string()))
                  .status,
              0);
    ASSERT_EQ(Cli("decode " + ShellQuote(path) + " " + ShellQuote((dir_.Path() / "g.raw").string()))
                  .status,
              0);
    const std::string decoded = dir_.Read("g.raw");
    // 3501 frames of 160 samples, two bytes each.
    ASSERT_EQ(decoded.size(), 3501u * 160 * 2);
    const std::string wav = dir_.Read("out/g.wav");
    // The sample count at offset 48 leaves out the padding. The data size at offset 56 packs two
    // frames per 65 bytes: 3501 frames round up to 1751 pairs, the last one padded.
    EXPECT_EQ(test::U32At(wav, 48), 3501u * 160);
    ASSERT_EQ(test::U32At(wav, 56), 1751u * 65);
    auto asBytes = [](const std::vector<int16_t>& samples, size_t count) {
        return std::string(reinterpret_cast<const char*>(samples.data()), count * 2);
    };
    // The audio data starts at byte 60 of the exported file.
    const std::vector<int16_t> libgsm = test::DecodeGsmWav49(wav.substr(60, 1751 * 65));
    ASSERT_GE(libgsm.size(), 3501u * 160);
    // Only the first 3501 × 160 samples are compared, so the padding frame's output is ignored.
    EXPECT_TRUE(asBytes(libgsm, 3501 * 160) == decoded);
    // The sox check runs only where sox is installed; libgsm alone must always agree.
    if (test::HaveProgram("sox")) {
        const auto sox = test::SoxDecode(dir_.Path() / "out" / "g.wav");
        ASSERT_TRUE(sox.has_value());
        ASSERT_GE(sox->size(), 3501u * 160);
        EXPECT_TRUE(asBytes(*sox, 3501 * 160) == decoded);
    }
}

TEST_F(AudioCliTest, DecodeRefusesWhatThePlayerRefuses) {
    std::string out = (dir_.Path() / "out.raw").string();
    test::XtrOptions beyond;
    beyond.headerLength = 100000;
    // The inputs are a header with no audio, an empty file, and a header length beyond the file's
    // end. Each is refused, and no output file may be left behind.
    for (const auto& bytes : {test::MakeXtr("", 49), std::string(), test::MakeXtr("x", beyond)}) {
        std::string path = Write("bad.xtr", bytes);
        EXPECT_EQ(Cli("decode " + ShellQuote(path) + " " + ShellQuote(out)).status, 1);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The output named is the recording itself, a symbolic link to it, a hard link to it, or a
// symbolic link to another file. Each is refused with status 1, and the recording's bytes stay as
// they were.
TEST_F(AudioCliTest, DecodeNeverWritesOverItsRecordingNorThroughALink) {
    const std::string bytes = test::MakeXtr(std::string(8000, '\x7a'), 7);
    const std::string path = Write("rec.xtr", bytes);
    const std::string other = Write("other.raw", "someone's");
    std::filesystem::create_symlink(path, dir_.Path() / "alias.raw");
    std::filesystem::create_hard_link(path, dir_.Path() / "twin.raw");
    std::filesystem::create_symlink(other, dir_.Path() / "link.raw");
    for (const char* out : {"rec.xtr", "alias.raw", "twin.raw", "link.raw"}) {
        const std::string target = (dir_.Path() / out).string();
        EXPECT_EQ(Cli("decode " + ShellQuote(path) + " " + ShellQuote(target)).status, 1) << out;
        EXPECT_EQ(dir_.Read("rec.xtr"), bytes) << out;
    }
    // The link's target keeps its contents, and the link itself is not replaced by a regular file.
    EXPECT_EQ(dir_.Read("other.raw"), "someone's");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path() / "link.raw"));
}

// A batch with mixed outcomes gives exit status 2. The JSON lists one entry per source, in
// argument order, with its destination in the `--to` folder.
TEST_F(AudioCliTest, ExportWav) {
    std::string good = Write("good.xtr", test::MakeXtr(std::string(8000, '\x7a'), 7));
    std::string small = Write("small.xtr", test::MakeXtr(std::string(10, '\x7a'), 7));
    std::string alaw = Write("alaw.xtr", test::MakeXtr(std::string(8000, '\x7a'), 6));
    std::string wav = Write("rec.wav", test::MakeRecorderWav(std::string(4096, '\0')));
    std::filesystem::create_directories(dir_.Path() / "out");
    std::string folder = (dir_.Path() / "out").string();

    CliRun run =
        Cli("export-wav " + ShellQuote(good) + " " + ShellQuote(small) + " " + ShellQuote(alaw) +
            " " + ShellQuote(wav) + " --to " + ShellQuote(folder) + " --json");
    EXPECT_EQ(run.status, 2);
    std::string expected = "{\"files\":[";
    auto row = [&](const std::string& source, const char* name, const char* status) {
        return "{\"source\":\"" + source + "\",\"destination\":\"" + folder + "/" + name +
               "\",\"status\":\"" + status + "\"}";
    };
    expected += row(good, "good.wav", "converted") + ",";
    expected += row(small, "small.wav", "too-small") + ",";
    expected += row(alaw, "alaw.wav", "converted") + ",";
    expected += row(wav, "rec.wav", "other-format") + "]}\n";
    EXPECT_EQ(run.out, expected);
    // 8000 data bytes give an 8058-byte file, for mu-law and A-law alike.
    EXPECT_EQ(dir_.Read("out/good.wav").size(), 8058u);
    EXPECT_EQ(dir_.Read("out/alaw.wav").size(), 8058u);
    // The recorder WAV is reported as other-format and no file is written for it.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "out" / "rec.wav"));

    // A single good file exits 0, even though out/good.wav already exists from the batch above.
    EXPECT_EQ(Cli("export-wav " + ShellQuote(good) + " --to " + ShellQuote(folder)).status, 0);
    // A destination folder that does not exist, and a command with no source files, both exit 1.
    EXPECT_EQ(Cli("export-wav " + ShellQuote(good) + " --to " +
                  ShellQuote((dir_.Path() / "none").string()))
                  .status,
              1);
    EXPECT_EQ(Cli("export-wav --to " + ShellQuote(folder)).status, 1);
}

}  // namespace
}  // namespace orvix
