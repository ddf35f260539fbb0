#pragma once
// The conditions of a record search: a time range (automation dates, both ends included), a part
// of the telephone number (case-sensitive substring) and a set of call types. A condition that is
// off lets every record pass; a number condition with no text and a type condition with no type
// are off. Pure functions; any thread.
#include <string>

#include "core/store/CallRecord.h"

namespace orvix::gui {

struct QueryConditions {
    bool timeOn = false;
    double start = 0;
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

// Records whose card valid byte is 0 never match.
bool QueryMatches(const CallRecord& record, const QueryConditions& conditions);

}  // namespace orvix::gui
