/*
 * Tests the validation of the 31-field device record. CheckDeviceParameters returns nothing for an
 * acceptable record and otherwise a problem that carries the field index, which
 * DescribeDeviceParameterProblem turns into a message. Each case starts from kValid, changes one
 * field and compares the reported field and text, including boundary values that must pass. The
 * date test varies year, month and day together and expects any impossible day to be blamed on
 * field 16.
 */
#include "core/device/DeviceParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace orvix {
namespace {

using Values = std::array<int32_t, ORVIX_DEVICE_PARAMETER_COUNT>;

// Every field at a value of its own inside its range.
constexpr Values kValid = {1,  3,  7,  25, 2,  1,   6, 5, 1, 80, 20, 1,  2, 1, 2031, 7,
                           19, 21, 45, 6,  12, 235, 0, 1, 1, 2,  6,  20, 9, 0, 4};

// Copies the values byte for byte into a zeroed record, which is read as consecutive 32-bit
// fields.
tagDeviceParameters Record(const Values& values) {
    tagDeviceParameters parameters{};
    std::memcpy(&parameters, values.data(), sizeof parameters);
    return parameters;
}

TEST(DeviceParametersTest, RefusesTheFirstValueOutsideItsRangeByName) {
    // The base record must pass, so each case's failure can only come from its one changed field.
    EXPECT_FALSE(CheckDeviceParameters(Record(kValid)));
    struct Case {
        int field;
        int32_t value;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {2, 99, "Trigger recording level 99 is outside 1 to 10"},
        {2, 0, "Trigger recording level 0 is outside 1 to 10"},
        {2, 10, ""},
        {3, 4, "Trigger end time 4 is outside 5 to 55"},
        {9, 100, "Storage capacity reminder 100 is outside 5 to 99"},
        {10, 41, "SD card reserved space 41 is outside 5 to 40"},
        {1, -1, "Language -1 is outside 0 to 3"},
        {19, 0, "LCD brightness 0 is outside 1 to 6"},
        {21, 310, "Off-hook voltage threshold (tenths of a volt) 310 is outside 150 to 300"},
        {21, 150, ""},
        {22, 1, "Reserved 1 is outside 0 to 0"},
        {27, 21, "Rings before answering for remote access 21 is outside 5 to 20"},
        {30, 10, "Remote access code digit 3 10 is outside 0 to 9"},
        {15, 13, "Month 13 is outside 1 to 12"},
        {17, 24, "Hour 24 is outside 0 to 23"},
        {18, 60, "Minute 60 is outside 0 to 59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Values values = kValid;
        values[static_cast<size_t>(c.field)] = c.value;
        const auto problem = CheckDeviceParameters(Record(values));
        // An empty message marks a value on the edge of its range that must be accepted, such as
        // level 10 or voltage 150.
        if (*c.message == '\0') {
            EXPECT_FALSE(problem);
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(DescribeDeviceParameterProblem(*problem), c.message);
    }
}

TEST(DeviceParametersTest, TheDateMustBeADayOfTheCalendar) {
    struct Case {
        int32_t year, month, day;
        bool accepted;
    };
    // Leap years follow the calendar rule: 2024 and 2000 have a 29 February, but 2100 does not,
    // being divisible by 100 but not by 400.
    const Case cases[] = {
        {2026, 2, 28, true}, {2026, 2, 29, false}, {2024, 2, 29, true},  {2100, 2, 29, false},
        {2000, 2, 29, true}, {2026, 4, 31, false}, {2026, 12, 31, true}, {2026, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
        Values values = kValid;
        values[14] = c.year;
        values[15] = c.month;
        values[16] = c.day;
        const auto problem = CheckDeviceParameters(Record(values));
        // An accepted date yields no problem, and a refused one is reported on the day field.
        EXPECT_EQ(!problem, c.accepted);
        if (problem) {
            EXPECT_EQ(problem->field, 16);
        }
    }
}

}  // namespace
}  // namespace orvix
