/*
 * Checks which paths can count as recordings, and what ReadRecordFileFacts reports about real
 * files in a temporary backup store: presence, length in seconds and, only when asked, the note.
 * It also checks when a call record wants its recording's note.
 */
#include "core/store/RecordFileFacts.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

TEST(RecordFileFactsTest, PathsThatNeverCountAsRecordings) {
    EXPECT_FALSE(MayHaveRecording(u""));
    EXPECT_FALSE(MayHaveRecording(u"G:\\201108\\a.tmp.wav"));
    EXPECT_TRUE(MayHaveRecording(u"G:\\201108\\a.wav"));
}

TEST(RecordFileFactsTest, FactsFollowTheFile) {
    test::TempDir dir;
    // The stub is one byte past ten 4096-byte steps after 60 bytes, and the test expects 11
    // seconds, so a partial last step counts as a whole second.
    const auto wav = dir.Write("201108/a.wav", test::WavStubBytes(60 + 4096 * 10 + 1));
    const auto xtr =
        dir.Write("201108/b.xtr", test::XtrStubBytes(1440 + 1650 * 3, 1440, 49, "Call back\r\n"));
    // The temporary file exists on disk, yet the loop below expects it to be reported absent.
    dir.Write("201108/c.tmp.wav", test::WavStubBytes(60 + 4096));
    // The recordings lie in the backup store, where a native path is taken as it stands.
    auto facts = [&dir](const std::filesystem::path& path, bool wantNote = false) {
        return ReadRecordFileFacts(path.u16string(), wantNote, dir.Path().string() + "/");
    };

    RecordFileFacts f = facts(wav);
    EXPECT_TRUE(f.exists);
    EXPECT_EQ(f.seconds, 11u);
    // With wantNote left false, the note is not read at all.
    EXPECT_FALSE(f.noteRead);
    f = facts(xtr, true);
    EXPECT_TRUE(f.exists && f.noteRead && f.hasNote);
    // The trailing CR LF of the stored note is not part of the note that comes back.
    EXPECT_EQ(f.note, "Call back");
    // Not there, a folder (a record without a recording), a temporary file.
    for (const auto& path :
         {dir.Path() / "201108/gone.wav", dir.Path() / "201108", dir.Path() / "201108/c.tmp.wav"}) {
        f = facts(path, true);
        EXPECT_FALSE(f.exists) << path;
        EXPECT_EQ(f.seconds, 0u);
        EXPECT_FALSE(f.hasNote);
    }
    // The file is removed after it was read once, and it now reads as absent, so nothing of the
    // earlier read is kept.
    std::filesystem::remove(wav);
    EXPECT_FALSE(facts(wav).exists);
}

TEST(RecordFileFactsTest, OnlyDeviceType1RecordsWithoutARemarkWantTheNote) {
    CallRecord r{};
    EXPECT_FALSE(WantsRecordingNote(r, 0));
    EXPECT_TRUE(WantsRecordingNote(r, 1));
    // With "RM:" written at bytes 5 to 7 the record has a stored remark, so even device type 1 no
    // longer wants the note.
    r.rawRecord[5] = 'R';
    r.rawRecord[6] = 'M';
    r.rawRecord[7] = ':';
    EXPECT_TRUE(HasStoredRemark(r));
    EXPECT_FALSE(WantsRecordingNote(r, 1));
}

}  // namespace
}  // namespace orvix
