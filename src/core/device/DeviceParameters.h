#pragma once
// The range of each of the recorder's parameters (tagDeviceParameters, in record order), and the
// check every writer of the record makes before sending it: a value outside its range, or a date
// that is no day of the calendar, is never written. Any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "device/OrvixDevice.h"

namespace orvix {

struct DeviceParameterRange {
    const char* name;  // English, for messages of the command line and logs
    int32_t min;
    int32_t max;
};

// The range of field `field` (0..30) of the record.
const DeviceParameterRange& DeviceParameterRangeOf(int field);

struct DeviceParameterProblem {
    int field = -1;  // the first field whose value is refused
    int32_t value = 0;
    DeviceParameterRange range{};
    bool noSuchDate = false;  // year, month and day are each in range but make no date (field 16)
};

// The first parameter that must not be written, or nothing when the record may be sent.
std::optional<DeviceParameterProblem> CheckDeviceParameters(const tagDeviceParameters& parameters);
// "Trigger recording level 99 is outside 1 to 10", or the date that does not exist.
std::string DescribeDeviceParameterProblem(const DeviceParameterProblem& problem);

}  // namespace orvix
