/*
 * Checks how remark bytes are decoded to UTF-8 text, and where ReadRemark looks for a record's
 * remark. DecodeRemarkBytes depends on the display language and on any configured ANSI code page.
 * ReadRemark prefers the "RM:" remark kept in the record's raw bytes over a note read from the
 * recording file on a bound card. It gives nothing for card paths that climb out of the bound
 * folder, or for native paths. The fixture saves the language and clears the configured code page
 * afterwards, so one test's settings don't carry into the next.
 */
#include "core/store/RecordRemark.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/platform/Language.h"
#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/DrivePaths.h"
#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

// Puts "RM:" at raw offset 5 and the remark from offset 8, cut to 32 bytes: a 40-byte string keeps
// only its first 32.
CallRecord WithRemark(const std::string& bytes) {
    CallRecord r{};
    std::memcpy(r.rawRecord + 5, "RM:", 3);
    std::memcpy(r.rawRecord + 8, bytes.data(), std::min<size_t>(bytes.size(), 32));
    return r;
}

class RecordRemarkTest : public ::testing::Test {
protected:
    // Restores the language saved at construction and resets the configured code page to 0,
    // undoing whatever the test body set.
    ~RecordRemarkTest() override {
        SetCurrentLanguage(oldLanguage_);
        SetConfiguredAnsiCodePage(0);
    }
    // Read when the fixture is constructed, before the test changes the language.
    int oldLanguage_ = CurrentLanguage();
};

TEST_F(RecordRemarkTest, CodePageOfTheRemarkBytes) {
    const std::string gbkWithComma = "\xBC\xF2\xA3\xAC\xCC\xE5";  // "简，体": 0xA3 is no letter
    const std::string gbkLetters = "\xD6\xD0\xCE\xC4";  // "中文": every byte a Latin-1 letter
    struct Case {
        const char* what;
        std::string bytes;
        int language;
        std::string expected;
        int configuredCodePage = 0;
    };
    // The last case checks that a full 64-byte buffer with no terminator decodes to all 64
    // characters rather than being cut short.
    const Case cases[] = {
        {"plain text", "Call back 2", kEnglish, "Call back 2"},
        {"GBK", gbkWithComma, kEnglish, "简，体"},
        {"GBK shown in Traditional", gbkWithComma, kTraditional, "簡，體"},
        {"GBK bytes that look like letters use the ANSI page", gbkLetters, kSimplified, "中文"},
        {"... which is 1252 in English", gbkLetters, kEnglish, "ÖÐÎÄ"},
        {"... unless a code page is configured", gbkLetters, kEnglish, "中文", 936},
        {"a full 64-byte buffer without terminator", std::string(64, 'x'), kEnglish,
         std::string(64, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every pass, including back to 0, because the setting stays in force between
        // iterations.
        SetConfiguredAnsiCodePage(c.configuredCodePage);
        EXPECT_EQ(DecodeRemarkBytes(c.bytes, c.language), c.expected);
    }
}

TEST_F(RecordRemarkTest, CardRemarkFirstThenTheRecordingsNote) {
    SetCurrentLanguage(kEnglish);
    // With no card binding, only the "RM:" bytes in the raw record are read.
    EXPECT_EQ(ReadRemark(WithRemark("Urgent")), "Urgent");

    test::TempDir dir;
    // The note follows twenty spaces and a CRLF in the stub; the expected remark is "Note text"
    // alone, without that padding.
    auto xtr = dir.Write("card/RECORD/201108/x.xtr",
                         test::XtrStubBytes(3000, 1440, 49, "                    \r\nNote text"));
    CallRecord r{};
    SetFieldText(r.filePath, u"G:\\RECORD\\201108\\x.xtr");
    // Maps drive letter g to dir/card, so "G:\RECORD\..." in filePath resolves below that folder.
    auto onCard = BindDriveToFolder('g', dir.Path() / "card");
    EXPECT_EQ(ReadRemark(r, onCard), "Note text");
    // The card's own remark wins over the note.
    std::memcpy(r.rawRecord + 5, "RM:Card", 7);
    EXPECT_EQ(ReadRemark(r, onCard), "Card");

    CallRecord none{};
    SetFieldText(none.filePath, u"G:\\RECORD\\201108\\missing.xtr");
    // The recording does not exist, so there is no note and the result is empty.
    EXPECT_FALSE(ReadRemark(none, onCard));
    // A path climbing out of the card is never read, though the file is there.
    dir.Write("outside.xtr", test::XtrStubBytes(3000, 1440, 49, "Secret"));
    // Two ".." steps from RECORD lead to dir/outside.xtr, which exists but lies outside the bound
    // card folder.
    SetFieldText(none.filePath, u"G:\\RECORD\\..\\..\\outside.xtr");
    EXPECT_FALSE(ReadRemark(none, onCard));
    // Nor a native path from a backup log, which names no card.
    SetFieldText(none.filePath, Utf8ToUtf16((dir.Path() / "outside.xtr").string()));
    EXPECT_FALSE(ReadRemark(none, onCard));
    // With no binding at all, the native path yields nothing either.
    EXPECT_FALSE(ReadRemark(none));
}

}  // namespace
}  // namespace orvix
