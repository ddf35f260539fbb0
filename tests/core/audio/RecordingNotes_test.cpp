// Notes and the marked segment of an .xtr text area.
#include "core/audio/RecordingNotes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"

namespace orvix {
namespace {

// Lines of the text area are split on this CR LF pair only; a lone LF stays inside a line, as the
// note cases show.
const std::string kCrLf = "\r\n";
// Exactly 22 bytes: "Bookmark at:" then two blanks and an eight-character time. IsNoteLine rejects
// only this exact shape; the shorter "Bookmark at:  12" passes as a note.
const std::string kBookmark12 = "Bookmark at:  00:00:12";
// Two <bookmark> tags frame a <bstart> and a <bend> time, here second 5 and second 9.
const std::string kFrame5To9 = "<bookmark><bstart>00:00:05</bstart><bend>00:00:09</bend><bookmark>";

// One ReadMarkedSegment case. segment holds the expected start and end in seconds, or nullopt when
// the reader must report that nothing was found.
struct SegmentCase {
    const char* name;
    std::string text;
    std::optional<std::pair<int, int>> segment;
};

// Times are read as seconds: 00:01:05 gives 65. The tags may sit outside the frame. Two adjacent
// <bookmark> tags, a single one or none give no segment. A nine-byte time, an empty time or a
// missing </bend> also give none. "5:1:2" gives 18000, which is 5 hours, and a bare "1" gives
// 3600. Bookmarks 1024 bytes apart still count, but 1025 bytes apart do not, and a 0 byte ends the
// text that is searched.
TEST(ReadMarkedSegmentTest, Cases) {
    const SegmentCase cases[] = {
        {"frame around both tags", "hello" + kCrLf + kFrame5To9, std::pair{5, 9}},
        {"tags outside the frame",
         "<bstart>00:01:05</bstart><bookmark>x<bookmark><bend>00:01:10</bend>", std::pair{65, 70}},
        {"two bookmarks with nothing between",
         "<bookmark><bookmark><bstart>00:00:01</bstart><bend>00:00:02</bend>", std::nullopt},
        {"no bookmark at all", "<bstart>00:01:05</bstart><bend>00:01:10</bend>", std::nullopt},
        {"one bookmark only", "<bookmark><bstart>00:01:05</bstart><bend>00:01:10</bend>",
         std::nullopt},
        {"start time of nine bytes",
         "<bookmark><bstart>00:00:005</bstart><bend>00:00:09</bend><bookmark>", std::nullopt},
        {"empty start time", "<bookmark><bstart></bstart><bend>00:00:09</bend><bookmark>",
         std::nullopt},
        {"end tag missing", "<bookmark><bstart>00:00:05</bstart><bend>00:00:09<bookmark>",
         std::nullopt},
        {"five-byte time reads hours only",
         "<bookmark><bstart>5:1:2</bstart><bend>01:00:00</bend><bookmark>", std::pair{18000, 3600}},
        {"bookmarks 1024 bytes apart",
         "<bookmark>" + std::string(1024, 'x') + "<bookmark><bstart>1</bstart><bend>2</bend>",
         std::pair{3600, 7200}},
        {"bookmarks 1025 bytes apart",
         "<bookmark>" + std::string(1025, 'x') + "<bookmark><bstart>1</bstart><bend>2</bend>",
         std::nullopt},
        {"text after a 0 byte is not read",
         std::string("<bookmark>x") + '\0' + "<bookmark><bstart>1</bstart><bend>2</bend>",
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so a reader that reports success but never sets them fails the
        // comparison.
        int start = -1;
        int end = -1;
        bool found = ReadMarkedSegment(c.text, start, end);
        EXPECT_EQ(found, c.segment.has_value()) << c.name;
        // The outputs are compared only when both sides found a segment. A wrong found flag is
        // already reported above, and outputs after a miss are not checked.
        if (found && c.segment) {
            EXPECT_EQ(start, c.segment->first) << c.name;
            EXPECT_EQ(end, c.segment->second) << c.name;
        }
    }
}

// Only three kinds of line are not notes: the empty line, a placeholder of exactly 20 blanks and
// the exact 22-byte bookmark form. 19 or 21 blanks, a seven-digit time or a single blank after the
// colon all count as notes.
TEST(IsNoteLineTest, Cases) {
    struct Case {
        std::string line;
        bool note;
    };
    const Case cases[] = {
        {"", false},
        {"Meeting", true},
        {std::string(20, ' '), false},
        {std::string(19, ' '), true},
        {std::string(21, ' '), true},
        {"Bookmark at:  12", true},
        {"Bookmark at:  0000000", true},
        {kBookmark12, false},
        {"Bookmark at: 00:00:12", true},  // one blank only: an ordinary line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNoteLine(c.line), c.note) << '"' << c.line << '"';
    }
}

class RecordingNoteTest : public ::testing::Test {
protected:
    // The buffer is zeroed and 80 bytes long, more than the default size of 64, so a note of 64
    // bytes still ends in a 0 byte. The result is the text up to that byte, or nullopt when the
    // read fails.
    std::optional<std::string> NoteOf(const std::string& text, const char* name = "r.xtr",
                                      size_t size = 64) {
        // The recording holds 33 zero bytes of audio with tag 49, and the text under test goes
        // into the text area.
        auto path = dir_.Write(name, test::MakeXtr(std::string(33, '\0'), 49, text));
        char buffer[80] = {};
        if (!ReadRecordingNote(path.string(), buffer, size)) {
            return std::nullopt;
        }
        return std::string(buffer);
    }
    test::TempDir dir_;
};

// The note is the first line IsNoteLine accepts, after bookmark and placeholder lines are passed
// over. When two lines are skipped, a third line ending in CR LF gives no note, yet the same line
// ending the text is taken. A line of 64 bytes before a break is skipped, while 63 bytes is kept.
// A last line longer than 64 bytes is cut to 64. Only 1024 bytes are read: 24 + 1000 bytes with no
// 0 byte fails, while 24 + 999 still gives a note.
TEST_F(RecordingNoteTest, Cases) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> note;
    };
    const std::string word = "Supplier call";
    const Case cases[] = {
        {"note then segment frame", "Remember" + kCrLf + kFrame5To9, "Remember"},
        {"note ending the text", "Remember", "Remember"},
        {"bookmark line then a word", kBookmark12 + kCrLf + word + kCrLf, word},
        {"placeholder then a word", std::string(20, ' ') + kCrLf + word, word},
        {"short bookmark line is the note", "Bookmark at:  12" + kCrLf + word, "Bookmark at:  12"},
        {"third line ending in a break", kBookmark12 + kCrLf + kBookmark12 + kCrLf + word + kCrLf,
         std::nullopt},
        {"third line ending the text", kBookmark12 + kCrLf + kBookmark12 + kCrLf + word, word},
        {"empty text", "", std::nullopt},
        {"only a placeholder", std::string(20, ' '), std::nullopt},
        {"64-byte line with a break", std::string(64, 'a') + kCrLf + word, word},
        {"63-byte line with a break", std::string(63, 'a') + kCrLf + word, std::string(63, 'a')},
        {"long last line cut to 64", kBookmark12 + kCrLf + std::string(70, 'b'),
         std::string(64, 'b')},
        {"lone line feed stays in the line", "a\nb", "a\nb"},
        {"1024 bytes without a 0 byte", kBookmark12 + kCrLf + std::string(1000, 'c'), std::nullopt},
        {"last line ends one byte early", kBookmark12 + kCrLf + std::string(999, 'c'),
         std::string(64, 'c')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoteOf(c.text), c.note) << c.name;
    }
}

// size caps the bytes copied. 3 gives "Rem", and 0 copies nothing yet still reports success.
TEST_F(RecordingNoteTest, CopiesAtMostSizeBytes) {
    EXPECT_EQ(NoteOf("Remember", "r.xtr", 3), "Rem");
    EXPECT_EQ(NoteOf("Remember", "r.xtr", 0), "");
}

// The ".xtr" match is case sensitive, so "r.XTR" is refused like "r.wav". A path that does not
// exist fails as well.
TEST_F(RecordingNoteTest, OnlyXtrPathsAndReadableFiles) {
    EXPECT_EQ(NoteOf("Remember", "r.XTR"), std::nullopt);
    EXPECT_EQ(NoteOf("Remember", "r.wav"), std::nullopt);
    char buffer[64] = {};
    EXPECT_FALSE(ReadRecordingNote((dir_.Path() / "missing.xtr").string(), buffer, 64));
}

TEST_F(RecordingNoteTest, FileShorterThanTheTextArea) {
    // The text starts at byte 144 and the file ends right after it, with no 0 byte and far short
    // of 1024 bytes. The end of the file ends the note.
    auto path = dir_.Write("short.xtr", std::string(144, '\0') + "Short note");
    char buffer[64] = {};
    ASSERT_TRUE(ReadRecordingNote(path.string(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Short note");
}

}  // namespace
}  // namespace orvix
