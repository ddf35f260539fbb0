// Recordings are untrusted: random headers, text areas and truncated audio go through every
// reader without a crash or a read outside a buffer (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <random>

#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingFile.h"
#include "core/audio/RecordingNotes.h"
#include "core/audio/WavConversion.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"

namespace orvix {
namespace {

// Builds a text area out of marker pieces and runs of random bytes. It stops once it reaches 1024
// bytes, or on any pass where a one-in-eight draw ends it, so it can also be empty.
std::string RandomText(std::mt19937& random) {
    static const char* const kPieces[] = {
        "<bookmark>", "<bstart>",       "</bstart>", "<bend>", "</bend>",
        "\r\n",       "Bookmark at:  ", "00:00:05",  "1",      "                    "};
    std::string text;
    // The size check comes before the append, so the text can overshoot 1024 by up to one piece or
    // one 39-byte run before the loop ends.
    while (text.size() < 1024 && random() % 8 != 0) {
        if (random() % 3 == 0) {
            text += kPieces[random() % std::size(kPieces)];
        } else {
            // Each run is 0 to 39 bytes long, and `% 255 + 1` keeps every byte in 1..255.
            text.append(random() % 40, static_cast<char>(random() % 255 + 1));
        }
    }
    if (random() % 4 == 0) {
        text.resize(1024, 'x');  // no 0 byte anywhere in the area
    }
    return text;
}

TEST(BadInputTest, RandomRecordingsThroughEveryReader) {
    std::mt19937 random(4711);
    test::TempDir dir;
    RecordingDecoder exportDecoder;
    // The tables mix plausible values with negatives, zero, off-by-one and 32-bit extremes.
    const int32_t tags[] = {49, 17, 7, 6, 1, 0, -1, 0x7FFFFFFF};
    const int32_t headerLengths[] = {1440, 0, -1, -2000000000, 12, 1441, 100000, 2000000000};
    for (int round = 0; round < 300; ++round) {
        test::XtrOptions options;
        options.formatTag = tags[random() % std::size(tags)];
        // Half the rounds draw from the table; the rest take a raw 32-bit draw, which the cast can
        // make negative.
        options.headerLength = random() % 2 ? headerLengths[random() % std::size(headerLengths)]
                                            : static_cast<int32_t>(random());
        options.text = RandomText(random);
        std::string audio(random() % 9000, '\0');
        for (char& c : audio) {
            c = static_cast<char>(random());
        }
        std::string bytes = test::MakeXtr(audio, options);
        // One round in five cuts the file to under 1500 bytes.
        if (random() % 5 == 0) {
            bytes.resize(random() % 1500);  // cut inside the header
        }
        std::string path = dir.Write("r.xtr", bytes).string();
        // The seed is fixed at 4711, so the traced round number replays the same input.
        SCOPED_TRACE(round);

        RecordingFile file;
        // Blocks are walked only when Open accepts the file. Each block must be non-empty, no
        // larger than the layout's block size, and decode to exactly SamplesInBlock samples into a
        // kMaxBlockSamples buffer.
        if (file.Open(path) == RecordingFile::OpenResult::kOk) {
            RecordingDecoder gsm;
            int16_t samples[kMaxBlockSamples];
            for (int64_t b = 0; b < file.BlockCount(); ++b) {
                int n = 0;
                const uint8_t* block = file.BlockData(b, n);
                ASSERT_GT(n, 0);
                ASSERT_LE(n, file.Layout().blockBytes);
                int count = DecodePlaybackBlock(file.Layout().formatTag, block, n, gsm, samples);
                EXPECT_EQ(count, SamplesInBlock(file.Layout().formatTag, n));
            }
        }
        // The result is ignored; the call only has to stay inside the 64-byte buffer.
        char note[64] = {};
        ReadRecordingNote(path, note, sizeof note);
        int start = 0;
        int end = 0;
        // This reads the raw generated text directly, not the file.
        ReadMarkedSegment(options.text, start, end);
        ExportStatus status =
            ConvertRecordingToWav(path, (dir.Path() / "r.wav").string(), exportDecoder);
        // Any file under 1473 bytes (1440 + 33) must be refused as too small, whatever its header
        // fields claim.
        if (bytes.size() < 1440 + 33) {
            EXPECT_EQ(status, ExportStatus::kTooSmall);
        }
    }
}

}  // namespace
}  // namespace orvix
