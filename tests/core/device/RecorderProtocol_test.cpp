// The protocol's framing and parsing, which face whatever a serial peer sends.
#include "device/RecorderProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/LineReader.h"

namespace orvix::device {
namespace {

// Drains the reader by calling Next until it returns nothing, collecting every complete line.
std::vector<TextLine> Lines(LineReader& reader) {
    std::vector<TextLine> lines;
    while (auto line = reader.Next()) {
        lines.push_back(*line);
    }
    return lines;
}

TEST(LineReader, SplitsFeedsIntoLinesAndDropsControlBytes) {
    LineReader reader;
    const std::string bytes = "PAR";
    reader.Feed(bytes.data(), bytes.size());
    // No newline has arrived yet, so there is no line to return.
    EXPECT_FALSE(reader.Next());
    // Both CR LF and LF end a line, and the bytes 0x01, 0x7f and 0xff are dropped. The final blank
    // line is still returned, as an empty line.
    const std::string rest = std::string("AM 1 2\r\n\x01\x7f\xffOK\n\n");
    reader.Feed(rest.data(), rest.size());
    const auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].text, "PARAM 1 2");
    EXPECT_EQ(lines[1].text, "OK");
    EXPECT_EQ(lines[2].text, "");
}

TEST(LineReader, OverlongLineComesOutOnceMarkedAndTheNextLineIsIntact) {
    LineReader reader;
    // Each feed is fifty times the limit, and ten feeds arrive before any newline.
    const std::string flood(LineReader::kMaxLine * 50, 'Z');
    for (int i = 0; i < 10; ++i) {
        reader.Feed(flood.data(), flood.size());  // no newline yet: nothing may pile up
    }
    const std::string tail = "\nOK READ\n";
    reader.Feed(tail.data(), tail.size());
    const auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 2U);
    // The whole overlong run comes out as a single line marked too long.
    EXPECT_TRUE(lines[0].tooLong);
    EXPECT_EQ(lines[1].text, "OK READ");
    EXPECT_FALSE(lines[1].tooLong);
}

TEST(LineReader, LineOfExactlyTheLimitIsKept) {
    LineReader reader;
    // A line of exactly kMaxLine characters is the longest one not marked too long.
    const std::string line = std::string(LineReader::kMaxLine, 'a') + "\n";
    reader.Feed(line.data(), line.size());
    const auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_FALSE(lines[0].tooLong);
    EXPECT_EQ(lines[0].text.size(), LineReader::kMaxLine);
}

TEST(LineReader, FloodOfShortLinesKeepsOnlyTheNewest) {
    LineReader reader;
    std::string many;
    // 10000 short lines arrive in one feed. Fewer than 1000 may remain, and the newest must be
    // among them, as the last line.
    for (int i = 0; i < 10000; ++i) {
        many += "PARAM 1 " + std::to_string(i) + "\n";
    }
    reader.Feed(many.data(), many.size());
    const auto lines = Lines(reader);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 1000U);
    EXPECT_EQ(lines.back().text, "PARAM 1 9999");
}

TEST(RecorderProtocol, ParameterLinesAreTakenOnlyWhenWhole) {
    struct Case {
        const char* line;
        bool valid;
        int index;
        int32_t value;
    };
    // A line is taken only as PARAM, then an index from 0 to 30, then a value that fits in 32
    // bits, with nothing else. The keyword is case-sensitive, and a number with trailing letters
    // is refused.
    const Case cases[] = {
        {"PARAM 0 5", true, 0, 5},       {"PARAM 30 -7", true, 30, -7},
        {"PARAM 21 180", true, 21, 180}, {"PARAM 31 1", false, 0, 0},
        {"PARAM -1 1", false, 0, 0},     {"PARAM 3", false, 0, 0},
        {"PARAM 3 4 5", false, 0, 0},    {"PARAM 3 x", false, 0, 0},
        {"PARAM 3 4x", false, 0, 0},     {"PARAM 3 99999999999", false, 0, 0},
        {"param 3 4", false, 0, 0},      {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = ParseParameterLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->index, c.index);
            EXPECT_EQ(parsed->value, c.value);
        }
    }
}

TEST(RecorderProtocol, NotificationNumbersOfTheRecordFields) {
    // Field index -> number the receiver knows it by (the year and the voltage have their own).
    const int expected[kParameterCount] = {0,  1,  3,  4,   5,  6,  7,  8,  9,  10, 11,
                                           12, 13, 14, 128, 15, 16, 17, 18, 20, 21, 129,
                                           -1, 23, 24, 25,  26, 27, 28, 29, 30};
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_EQ(NotifyNumberOf(i), expected[i]) << "field " << i;
    }
    // Indexes outside 0 to 30 map to -1, just as the reserved field 22 does.
    EXPECT_EQ(NotifyNumberOf(-1), -1);
    EXPECT_EQ(NotifyNumberOf(31), -1);
}

TEST(RecorderProtocol, PackedValueKeepsSixteenUnsignedBits) {
    // The number takes the low 16 bits and the value the high 16. So -1 becomes 0xFFFF, and
    // 0x12345 keeps only 0x2345.
    EXPECT_EQ(PackParameter(129, 180), (180U << 16) | 129U);
    EXPECT_EQ(PackParameter(3, -1), 0xFFFF0003U);
    EXPECT_EQ(PackParameter(30, 0x12345), 0x23450000U | 30U);
}

}  // namespace
}  // namespace orvix::device
