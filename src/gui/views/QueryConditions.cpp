/*
 * Applies the search conditions to one record: it must first have a nonzero first raw byte, then
 * pass each condition that is on, in the order time, number, type.
 */
#include "gui/views/QueryConditions.h"

#include "gui/views/CellCompare.h"

namespace orvix::gui {

void QueryConditions::Normalize() {
    if (number.empty()) {
        numberOn = false;
    }
    if (!incoming && !outgoing && !missed && !notes && !messages) {
        typeOn = false;
    }
}

bool QueryMatches(const CallRecord& record, const QueryConditions& c) {
    if (record.rawRecord[0] == 0) {
        return false;
    }
    if (c.timeOn) {
        const SystemTime& t = record.startTime;
        const double d = AutomationDate(t.year, t.month, t.day, t.hour, t.minute, t.second);
        if (d < c.start || d > c.end) {
            return false;
        }
    }
    // A substring search of the record's number text; an empty needle is found at position 0, so
    // with numberOn set and no text every record passes this step.
    if (c.numberOn && FieldText(record.number).find(c.number) == std::u16string_view::npos) {
        return false;
    }
    if (c.typeOn) {
        switch (record.callType) {
            case kCallIncoming:
                return c.incoming;
            case kCallOutgoing:
                return c.outgoing;
            case kCallMissed:
                return c.missed;
            case kCallNote:
            case kCallNoteOther:
            case kCallTriggered:
                return c.notes;
            case kCallMessage:
                return c.messages;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace orvix::gui
