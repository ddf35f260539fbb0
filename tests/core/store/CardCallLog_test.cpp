/*
 * Tests turning raw card log records into CallRecord: type 0 records of 128 bytes and type 1
 * records of 256, built from a CardEntry by the test writer. Each case checks every field through
 * ExpectRecord, checks that the raw bytes are copied into rawRecord, and checks that the preset
 * index is left alone. The drive letter passed to the parser prefixes the card path as "G:\".
 * Further tests cover rejected input, bounds on random input, and the digit code table in both
 * directions.
 */
#include "core/store/CardCallLog.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/store/CardLogWriter.h"

namespace orvix {
namespace {

using test::CardEntry;

struct Expected {
    int32_t callType;
    int32_t marked;
    SystemTime start;
    std::u16string number;
    std::u16string name;
    int32_t callSeconds;
    int32_t recordSeconds;
    std::u16string cardPath;
};

// The file path must hold the same text as the card path, and the day of week and milliseconds are
// always zero.
void ExpectRecord(const CallRecord& r, const Expected& e) {
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.callType, e.callType);
    EXPECT_EQ(r.marked, e.marked);
    EXPECT_EQ(r.startTime.year, e.start.year);
    EXPECT_EQ(r.startTime.month, e.start.month);
    EXPECT_EQ(r.startTime.day, e.start.day);
    EXPECT_EQ(r.startTime.hour, e.start.hour);
    EXPECT_EQ(r.startTime.minute, e.start.minute);
    EXPECT_EQ(r.startTime.second, e.start.second);
    EXPECT_EQ(r.startTime.dayOfWeek, 0);
    EXPECT_EQ(r.startTime.milliseconds, 0);
    EXPECT_EQ(FieldText(r.number), e.number);
    EXPECT_EQ(FieldText(r.name), e.name);
    EXPECT_EQ(r.callSeconds, e.callSeconds);
    EXPECT_EQ(r.recordSeconds, e.recordSeconds);
    EXPECT_EQ(FieldText(r.cardPath), e.cardPath);
    EXPECT_EQ(FieldText(r.filePath), e.cardPath);
}

// Sets only the path, so the date, number and lengths that every case expects come from the
// writer's CardEntry defaults.
CardEntry Entry(const std::string& path) {
    CardEntry e;
    e.path = path;
    return e;
}

TEST(CardCallLogTest, Type0RecordsBecomeCallRecords) {
    struct Case {
        const char* what;
        CardEntry entry;
        Expected expected;
    };
    std::vector<Case> cases;
    {
        // A path long enough to spell yyyymmddhhmmss after the folder supplies the whole time,
        // including the second 15, which only the path carries.
        CardEntry e = Entry("201108\\20110810093015-I-0123456789.wav");
        cases.push_back({"time from the long path wins",
                         e,
                         {2,
                          0,
                          {2011, 8, 0, 10, 9, 30, 15, 0},
                          u"0123456789",
                          u"",
                          65,
                          64,
                          u"G:\\201108\\20110810093015-I-0123456789.wav"}});
    }
    {
        CardEntry e = Entry("201108\\20110810093015");  // 21 characters: not used
        e.hour = 11;
        e.minute = 5;
        cases.push_back({"short path keeps bytes 5..9, second 0",
                         e,
                         {2,
                          0,
                          {2011, 8, 0, 10, 11, 5, 0, 0},
                          u"0123456789",
                          u"",
                          65,
                          64,
                          u"G:\\201108\\20110810093015"}});
    }
    {
        // Only the year, 2012, is nonzero in the path, so the month, day, hour and minute stay as
        // the record's bytes give them, and the second is 0.
        CardEntry e = Entry("201108\\20120000000000-I-1.wav");  // zeros in the path are ignored
        cases.push_back({"zero path values keep the bytes",
                         e,
                         {2,
                          0,
                          {2012, 8, 0, 10, 9, 30, 0, 0},
                          u"0123456789",
                          u"",
                          65,
                          64,
                          u"G:\\201108\\20120000000000-I-1.wav"}});
    }
    {
        CardEntry e = Entry("201108\\x");
        // Codes 0 and 1 read as digits, 10 as '*', 11 as '#', 12 to 15 as A to D, and 16 and 255
        // as '*'.
        e.numberBytes = {0, 1, 10, 11, 12, 13, 14, 15, 16, 255};
        cases.push_back(
            {"digit codes",
             e,
             {2, 0, {2011, 8, 0, 10, 9, 30, 0, 0}, u"01*#ABCD**", u"", 65, 64, u"G:\\201108\\x"}});
    }
    {
        CardEntry e = Entry("x");
        // Call type 6 stores its number as text, so "Memo" is read as a label rather than as digit
        // codes.
        e.callType = 6;
        e.number = "Memo";
        e.mark = 1;
        cases.push_back({"label of call type 6, marked",
                         e,
                         {6, 1, {2011, 8, 0, 10, 9, 30, 0, 0}, u"Memo", u"", 65, 64, u"G:\\x"}});
    }
    {
        CardEntry e = Entry("x");
        e.name = std::string(35, 'n');
        e.nameLength = 200;  // at most 36 characters, the 36th being byte 77
        e.numberBytes = std::vector<uint8_t>(30, 9);
        e.numberLength = 99;  // at most 32 codes, running into bytes 41 and 42
        e.callSeconds = 1 * 3600 + 2 * 60 + 3;
        std::u16string number(30, u'9');
        number += u"**";  // byte 41 is 200, byte 42 is 'n' (110): both outside the table
        std::u16string name(35, u'n');
        name += char16_t(0);  // byte 77 is the hours of the first duration, 1
        name.back() = 1;
        cases.push_back({"lengths beyond the fields",
                         e,
                         {2, 0, {2011, 8, 0, 10, 9, 30, 0, 0}, number, name, 3723, 64, u"G:\\x"}});
    }
    {
        // 45 bytes fill the field: no terminator.
        CardEntry e = Entry("201108\\20110810093015-I-" + std::string(16, '5') + ".wav");
        cases.push_back({"path filling its field",
                         e,
                         {2,
                          0,
                          {2011, 8, 0, 10, 9, 30, 15, 0},
                          u"0123456789",
                          u"",
                          65,
                          64,
                          u"G:\\201108\\20110810093015-I-" + std::u16string(16, u'5') + u".wav"}});
    }
    {
        // Each time character is taken as its distance from '0' even when it is no digit, so "ab"
        // gives the month (97 - 48) * 10 + (98 - 48) = 540.
        CardEntry e = Entry("201108\\2011ab10093015-I-1.wav");
        cases.push_back({"non-digits in the path are spelled all the same",
                         e,
                         {2,
                          0,
                          {2011, ('a' - '0') * 10 + ('b' - '0'), 0, 10, 9, 30, 15, 0},
                          u"0123456789",
                          u"",
                          65,
                          64,
                          u"G:\\201108\\2011ab10093015-I-1.wav"}});
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto raw = test::Type0Record(c.entry);
        CallRecord r{};
        // A preset index of 7 must survive parsing, and the raw record must be copied whole into
        // rawRecord.
        r.index = 7;
        ASSERT_EQ(ParseType0Record(raw, &r, 'G'), 1);
        ExpectRecord(r, c.expected);
        EXPECT_EQ(r.index, 7);
        EXPECT_EQ(std::vector<uint8_t>(r.rawRecord, r.rawRecord + 128), raw);
    }
}

// The type 1 number is kept as text with its plus, spaces and parentheses, and the time still
// comes from the path rather than from the entry's day and hour. The raw copy keeps the first five
// record bytes, then "RM:" and the remark, then zeros.
TEST(CardCallLogTest, Type1RecordsBecomeCallRecords) {
    CardEntry e = Entry("RECORD\\201108\\20110810093015-I-0123456789.wav");
    e.day = 1;
    e.hour = 2;
    e.callType = 4;
    e.number = "+86 (10) 5555";
    e.remark = "Call back";
    e.byte4 = 0x42;
    auto raw = test::Type1Record(e);
    CallRecord r{};
    ASSERT_EQ(ParseType1Record(raw, &r, 'G'), 1);
    ExpectRecord(r, {4,
                     0,
                     {2011, 8, 0, 10, 9, 30, 15, 0},
                     u"+86 (10) 5555",
                     u"",
                     65,
                     64,
                     u"G:\\RECORD\\201108\\20110810093015-I-0123456789.wav"});
    uint8_t expectedRaw[128] = {1,   4,   1,   0,   0x42, 'R', 'M', ':', 'C',
                                'a', 'l', 'l', ' ', 'b',  'a', 'c', 'k'};
    EXPECT_EQ(std::vector<uint8_t>(r.rawRecord, r.rawRecord + 128),
              std::vector<uint8_t>(expectedRaw, expectedRaw + 128));

    // No remark: nothing beyond byte 4.
    e.remark.clear();
    raw = test::Type1Record(e);
    CallRecord plain{};
    ASSERT_EQ(ParseType1Record(raw, &plain, 'G'), 1);
    EXPECT_EQ(plain.rawRecord[5], 0);
    EXPECT_EQ(plain.rawRecord[8], 0);
}

// With "G:\" the path runs to 67 characters: the card path keeps 63, the file path keeps all of
// them, and recordSeconds stays 64, so the cut does not spill into the next field.
TEST(CardCallLogTest, Type1PathTooLongForCardPathIsKeptWholeInFilePath) {
    CardEntry e = Entry("RECORD\\201108\\20110810093015-I-" + std::string(29, '1') + ".wav");
    ASSERT_EQ(e.path.size(), 64u);
    auto raw = test::Type1Record(e);
    CallRecord r{};
    std::fill(std::begin(r.filePath), std::end(r.filePath), u'\0');
    ASSERT_EQ(ParseType1Record(raw, &r, 'G'), 1);
    std::u16string full =
        u"G:\\RECORD\\201108\\20110810093015-I-" + std::u16string(29, u'1') + u".wav";
    EXPECT_EQ(FieldText(r.filePath), full);
    EXPECT_EQ(FieldText(r.cardPath), full.substr(0, 63));
    EXPECT_EQ(r.recordSeconds, 64);  // the field after cardPath is untouched
}

// The valid byte must be exactly 1. A null output, an empty buffer and a 128-byte buffer given to
// the type 1 parser each return 0, and the card path stays empty after all of these failures.
TEST(CardCallLogTest, RejectsInvalidRecordsAndMissingArguments) {
    CallRecord r{};
    auto raw = test::Type0Record(Entry("x"));
    for (uint8_t valid : {0, 2, 255}) {
        raw[0] = valid;
        EXPECT_EQ(ParseType0Record(raw, &r, 'G'), 0);
        auto raw1 = test::Type1Record(Entry("x"));
        raw1[0] = valid;
        EXPECT_EQ(ParseType1Record(raw1, &r, 'G'), 0);
    }
    raw[0] = 1;
    EXPECT_EQ(ParseType0Record(raw, nullptr, 'G'), 0);
    EXPECT_EQ(ParseType0Record({}, &r, 'G'), 0);
    EXPECT_EQ(ParseType1Record(raw, &r, 'G'), 0);  // 128 bytes are too few for type 1
    EXPECT_EQ(FieldText(r.cardPath), u"");
}

// A fixed seed gives the same bytes on every run, and about a quarter of them are 0 to 2 so that
// terminators and small values turn up often. With the valid byte set, every record parses, the
// number stays within 32 codes and the name within 36 characters, and the card path starts with
// the drive letter.
TEST(CardCallLogTest, GarbageRecordsNeverReadOutsideTheRecord) {
    std::mt19937 random(1234);
    for (int devType : {0, 1}) {
        for (int i = 0; i < 2000; ++i) {
            std::vector<uint8_t> raw(static_cast<size_t>(CardRecordSize(devType)));
            for (auto& b : raw) {
                b = static_cast<uint8_t>(random() % 4 == 0 ? random() % 3 : random());
            }
            raw[0] = 1;
            CallRecord r{};
            ASSERT_EQ(ParseCardRecord(devType, raw, &r, 'G'), 1);
            EXPECT_LE(FieldText(r.number).size(), 32u);
            EXPECT_LE(FieldText(r.name).size(), 36u);
            EXPECT_EQ(r.cardPath[0], u'G');
        }
    }
}

// Device type 1 uses 256-byte records while 0 and 2 use 128. Encoding maps '#' to 11, A to D in
// either case to 12 to 15, and '*', '+' and any other character to 10. It returns the count
// written and stops at the span's end, 3 here. Decoding maps 10 and every code from 16 up to '*'.
TEST(CardCallLogTest, DigitCodesBothWays) {
    EXPECT_EQ(CardRecordSize(0), 128);
    EXPECT_EQ(CardRecordSize(1), 256);
    EXPECT_EQ(CardRecordSize(2), 128);

    uint8_t codes[20] = {};
    int n = EncodeDigits(codes, u"0129#AaBbCcDd*+x ");
    ASSERT_EQ(n, 17);
    const uint8_t expected[] = {0, 1, 2, 9, 11, 12, 12, 13, 13, 14, 14, 15, 15, 10, 10, 10, 10};
    EXPECT_EQ(std::vector<uint8_t>(codes, codes + n),
              std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(EncodeDigits(std::span<uint8_t>(codes, 3), u"123456"), 3);

    std::u16string decoded;
    for (int code = 0; code < 20; ++code) {
        decoded += DecodeDigit(static_cast<uint8_t>(code));
    }
    EXPECT_EQ(decoded, u"0123456789*#ABCD****");
}

}  // namespace
}  // namespace orvix
