/*
 * Appends count generated call records to a RecordList. Types, lengths and numbers come from a
 * fixed-seed generator and dates from each record's position, so every run gives the same list.
 */
#include "support/store/SampleCalls.h"

#include <cstdint>
#include <string>

namespace orvix::test {

void AppendSampleCalls(RecordList& list, int count, int numbers) {
    constexpr int kTypes[] = {kCallIncoming, kCallOutgoing, kCallMissed,  kCallIncoming,
                              kCallOutgoing, kCallNote,     kCallMessage, kCallTriggered};
    uint32_t seed = 12345;
    // A linear congruential step; the shift drops the low 8 bits, which repeat with short periods
    // in such a generator.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        auto record = NewCallRecord();
        record->index = i;
        record->rawRecord[0] = 1;
        record->valid = 1;
        record->callType = kTypes[next() % 8];
        // Spreads the days evenly over three years; int64 keeps i·1095 from overflowing. With
        // count 1095, record 400 falls on day 400, which gives 2025, month 2, day 9.
        const int day = static_cast<int>(int64_t{i} * (3 * 365) / count);
        record->startTime.year = static_cast<uint16_t>(2024 + day / 365);
        record->startTime.month = static_cast<uint16_t>(1 + day % 365 / 31 % 12);
        // The day stays within 1–28, which every month has.
        record->startTime.day = static_cast<uint16_t>(1 + day % 28);
        record->callSeconds = static_cast<int32_t>(next() % 900);
        record->recordSeconds = record->callSeconds;
        // numbers limits how many distinct numbers appear: with 5, they run from 013910000000 to
        // 013910000004.
        const std::string number =
            "0139" + std::to_string(10000000 + next() % static_cast<uint32_t>(numbers));
        SetFieldText(record->number, std::u16string(number.begin(), number.end()));
        // Every tenth record, starting with the first, gets a name.
        if (i % 10 == 0) {
            SetFieldText(record->name, u"Named caller");
        }
        list.Append(std::move(record));
    }
}

}  // namespace orvix::test
