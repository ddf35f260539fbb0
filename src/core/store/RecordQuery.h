#pragma once
// The record search of the query dialog and of `orvix-cli query`: a time range (automation dates,
// both ends included), a part of the telephone number (case-sensitive substring) and a set of
// call types. A condition that is off lets every record pass; a number condition with no text and
// a type condition with no type are off. Records whose card valid byte is 0 never match. Pure
// functions; any thread that may read the list.
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordList.h"

namespace orvix {

struct QueryConditions {
    bool timeOn = false;
    double start = 0;  // AutomationDate()
    double end = 0;
    bool numberOn = false;
    std::u16string number;
    bool typeOn = false;
    bool incoming = false;  // call type 2
    bool outgoing = false;  // 4
    bool missed = false;    // 3
    bool notes = false;     // 5, 6 and 7
    bool messages = false;  // 8

    // Applies the empty-text and no-type rules.
    void Normalize();
    bool AnyOn() const { return timeOn || numberOn || typeOn; }
};

bool QueryMatches(const CallRecord& record, const QueryConditions& conditions);

// The matching records of `list`, in list order.
std::vector<const CallRecord*> MatchingRecords(const RecordList& list,
                                               const QueryConditions& conditions);

}  // namespace orvix
