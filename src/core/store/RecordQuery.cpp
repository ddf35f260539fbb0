/*
 * Evaluates the query dialog's conditions: Normalize switches off the empty ones, QueryMatches
 * tests one record (valid byte, time, number, then type), and MatchingRecords keeps the passing
 * records of a list in order.
 */
#include "core/store/RecordQuery.h"

#include "core/store/AutomationDate.h"

namespace orvix {

void QueryConditions::Normalize() {
    if (number.empty()) {
        numberOn = false;
    }
    // With no type chosen, the switch in QueryMatches would reject every record, so the type
    // condition is switched off and lets all records pass.
    if (!incoming && !outgoing && !missed && !notes && !messages) {
        typeOn = false;
    }
}

bool QueryMatches(const CallRecord& record, const QueryConditions& c) {
    if (record.rawRecord[0] == 0) {
        return false;
    }
    // Both ends are inclusive.
    if (c.timeOn) {
        const double d = AutomationDate(record.startTime);
        if (d < c.start || d > c.end) {
            return false;
        }
    }
    if (c.numberOn && FieldText(record.number).find(c.number) == std::u16string_view::npos) {
        return false;
    }
    // The type test comes last, so its answer is the result; any other call type fails whenever
    // the type condition is on.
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

std::vector<const CallRecord*> MatchingRecords(const RecordList& list,
                                               const QueryConditions& conditions) {
    std::vector<const CallRecord*> matches;
    for (const auto& record : list) {
        // Null entries in the list are skipped.
        if (record && QueryMatches(*record, conditions)) {
            matches.push_back(record.get());
        }
    }
    return matches;
}

}  // namespace orvix
