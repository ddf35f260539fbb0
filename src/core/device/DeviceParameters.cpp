/*
 * Checks a parameter record before it is written. The record is copied into an array of 31 int32
 * values in record order, each value is compared against its bounds in the table, and the day is
 * also checked against the calendar. The first refused field ends the check, and the describer
 * turns it into an English message.
 */
#include "core/device/DeviceParameters.h"

#include <cstring>

namespace orvix {

namespace {

// Indexes of year, month and day, both in the record and in the table below.
constexpr int kYear = 14;
constexpr int kMonth = 15;
constexpr int kDay = 16;

// In record order. Drop-down fields run over their lists' indexes; the edits over the ranges the
// page shows beside them; the off-hook voltage is in tenths of a volt.
constexpr DeviceParameterRange kRanges[ORVIX_DEVICE_PARAMETER_COUNT] = {
    {"Clock sync from incoming calls", 0, 1},
    {"Language", 0, 3},
    {"Trigger recording level", 1, 10},
    {"Trigger end time", 5, 55},
    {"Line recording mode", 0, 2},
    {"Microphone recording mode", 0, 1},
    {"Longest recording per call", 0, 6},
    {"Shortest recording per call", 0, 5},
    {"Loop recording", 0, 1},
    {"Storage capacity reminder", 5, 99},
    {"SD card reserved space", 5, 40},
    {"Notice tone on incoming calls", 0, 1},
    {"Date format", 0, 2},
    {"Time format", 0, 1},
    {"Year", 1, 9999},
    {"Month", 1, 12},
    {"Day", 1, 31},
    {"Hour", 0, 23},
    {"Minute", 0, 59},
    {"LCD brightness", 1, 6},
    {"Dial-out wait time", 0, 20},
    {"Off-hook voltage threshold (tenths of a volt)", 150, 300},
    {"Reserved", 0, 0},
    {"Answering machine", 0, 1},
    {"Monitor while answering", 0, 1},
    {"Longest message", 0, 2},
    {"Rings before answering", 0, 6},
    {"Rings before answering for remote access", 5, 20},
    {"Remote access code digit 1", 0, 9},
    {"Remote access code digit 2", 0, 9},
    {"Remote access code digit 3", 0, 9},
};

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Callers pass a month already checked to be 1..12, so the table index stays in bounds; (2024, 2)
// gives 29, (1900, 2) gives 28 and (2000, 2) gives 29.
int32_t DaysInMonth(int32_t year, int32_t month) {
    constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

const DeviceParameterRange& DeviceParameterRangeOf(int field) {
    return kRanges[field];
}

std::optional<DeviceParameterProblem> CheckDeviceParameters(const tagDeviceParameters& parameters) {
    int32_t values[ORVIX_DEVICE_PARAMETER_COUNT];
    // Only the size is checked; the copy also relies on the record being these int32 fields in
    // table order.
    static_assert(sizeof values == sizeof parameters);
    std::memcpy(values, &parameters, sizeof values);
    for (int field = 0; field < ORVIX_DEVICE_PARAMETER_COUNT; ++field) {
        const int32_t value = values[field];
        if (value < kRanges[field].min || value > kRanges[field].max) {
            return DeviceParameterProblem{field, value, kRanges[field], false};
        }
        // Year and month come earlier in the loop, so they are in range when the day is checked.
        // 2023-02-29 passes 1..31, but DaysInMonth gives 28, so field 16 is refused as no date.
        if (field == kDay && value > DaysInMonth(values[kYear], values[kMonth])) {
            return DeviceParameterProblem{field, value, kRanges[field], true};
        }
    }
    return std::nullopt;
}

std::string DescribeDeviceParameterProblem(const DeviceParameterProblem& problem) {
    // The range is left out here, since the day met it.
    if (problem.noSuchDate) {
        return "Day " + std::to_string(problem.value) + " is no day of that month";
    }
    return std::string(problem.range.name) + " " + std::to_string(problem.value) + " is outside " +
           std::to_string(problem.range.min) + " to " + std::to_string(problem.range.max);
}

}  // namespace orvix
