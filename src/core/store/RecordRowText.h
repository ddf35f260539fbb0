#pragma once
// What the record list panes show in their columns, as far as it needs no locale and no file:
// the headings' and the call types' language texts, the mark's text, the number column and the
// durations. The desktop program and orvix-cli's spreadsheet export both build on it. Any thread.
#include <array>
#include <cstdint>
#include <string>

#include "core/store/CallRecord.h"

namespace orvix {

enum RecordListColumn : int {
    kRecordColMark = 0,
    kRecordColExists = 1,
    kRecordColType = 2,
    kRecordColStart = 3,
    kRecordColNumber = 4,
    kRecordColCallLength = 5,
    kRecordColRecordLength = 6,
    kRecordColRemark = 7,
    kRecordColPath = 8,
    kRecordListColumnCount = 9,
};

// Language text of each column's heading.
inline constexpr std::array<int, kRecordListColumnCount> kRecordListHeadingTexts = {
    15, 196, 16, 11, 12, 13, 14, 214, 26};
// Language text standing for a marked record where the list shows the mark as an image.
inline constexpr int kMarkedTextId = 17;

// Language text of a call type's name; 0 for types without one.
int CallTypeTextId(int32_t callType);

// "%02d:%02d:%02d"; a negative length shows as 0.
std::string DurationColumnText(int64_t seconds);

// The number and the name, a blank between; empty for a record whose number field is a label.
std::string NumberColumnText(const CallRecord& record);

}  // namespace orvix
