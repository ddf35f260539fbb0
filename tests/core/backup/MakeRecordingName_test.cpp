/*
 * Tests TypeWord, which picks the token a call type puts into a recording name. Also tests
 * MakeRecordingName, which turns a record whose cardPath is a folder into a full recording path
 * stored in both cardPath and filePath. MakeRecordingName returns false and changes nothing when
 * cardPath already names a file.
 */
#include "core/backup/MakeRecordingName.h"

#include <gtest/gtest.h>

#include <string>

namespace orvix {
namespace {

// Types 2, 3 and 8 give "I", 5 and 6 give "NOTE", and 7 gives "TRIG"; the other listed types,
// including 0 and -1, fall back to "O".
TEST(TypeWordTest, FollowsTheCallType) {
    const struct {
        int32_t callType;
        std::u16string word;
    } cases[] = {{2, u"I"},    {3, u"I"},    {8, u"I"}, {4, u"O"}, {5, u"NOTE"},
                 {6, u"NOTE"}, {7, u"TRIG"}, {9, u"O"}, {0, u"O"}, {-1, u"O"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TypeWord(c.callType), c.word) << c.callType;
    }
}

CallRecord NamedRecord(const std::u16string& cardPath, int32_t callType,
                       const std::u16string& number) {
    CallRecord r{};
    r.callType = callType;
    // Year, month, a third field, day, hour, minute, second and millisecond: the names below read
    // 20110810093015, so the third field does not appear in them.
    r.startTime = {2011, 8, 0, 10, 9, 30, 15, 0};
    SetFieldText(r.number, number);
    SetFieldText(r.cardPath, cardPath);
    SetFieldText(r.filePath, cardPath);
    return r;
}

TEST(MakeRecordingNameTest, NamesARecordWithoutDash) {
    const struct {
        std::u16string cardPath;
        int32_t callType;
        std::u16string number;
        std::u16string expected;
    } cases[] = {
        {u"G:\\", 5, u"", u"G:\\201108\\20110810093015-NOTE.wav"},
        {u"G:\\", 2, u"5551234", u"G:\\201108\\20110810093015-I-5551234.wav"},
        {u"G:\\RECORD\\", 9, u"1", u"G:\\RECORD\\201108\\20110810093015-O-1.wav"},
    };
    // An empty number drops its dash, giving "-NOTE.wav"; the month folder 201108 goes between
    // cardPath and the file name.
    for (const auto& c : cases) {
        CallRecord r = NamedRecord(c.cardPath, c.callType, c.number);
        EXPECT_TRUE(MakeRecordingName(r));
        EXPECT_EQ(FieldText(r.cardPath), c.expected);
        EXPECT_EQ(FieldText(r.filePath), c.expected);
    }
}

TEST(MakeRecordingNameTest, LeavesANamedRecordAlone) {
    CallRecord r = NamedRecord(u"G:\\201108\\20110810093015-I-1.wav", 2, u"1");
    EXPECT_FALSE(MakeRecordingName(r));
    EXPECT_EQ(FieldText(r.cardPath), u"G:\\201108\\20110810093015-I-1.wav");
}

TEST(MakeRecordingNameTest, CutsTheCardPathButNotTheFilePath) {
    std::u16string number(40, u'7');
    CallRecord r = NamedRecord(u"G:\\", 4, number);
    ASSERT_TRUE(MakeRecordingName(r));
    std::u16string whole = u"G:\\201108\\20110810093015-O-" + number + u".wav";
    // The whole path is 3 + 7 + 17 + 40 + 4 = 71 characters; cardPath keeps only the first 63,
    // while filePath keeps all 71.
    EXPECT_EQ(FieldText(r.cardPath), whole.substr(0, 63));
    EXPECT_EQ(FieldText(r.filePath), whole);
}

}  // namespace
}  // namespace orvix
