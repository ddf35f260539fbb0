/*
 * Maps a category to its label text and a record to its category set, built in the order each rule
 * adds them.
 */
#include "core/store/RecordCategory.h"

namespace orvix {

int CategoryLabelTextId(int category) {
    // Slot 0 is unused, so category c reads kLabels[c]. Outside 1..10 the result is 0.
    static constexpr int kLabels[] = {0, 2, 3, 4, 5, 163, 25, 105, 106, 156, 215};
    return category >= 1 && category <= 10 ? kLabels[category] : 0;
}

// Example: a marked missed call gives {7, 1, 3, 8}. An unknown call type gives only 7, or nothing
// when unmarked.
CategorySet CategoriesOf(const CallRecord& record) {
    CategorySet set;
    if (record.marked == 1) {
        set.Add(kCategoryMarked);
    }
    switch (record.callType) {
        case kCallIncoming:
            set.Add(kCategoryAll);
            set.Add(kCategoryIncoming);
            break;
        case kCallMissed:
            set.Add(kCategoryAll);
            set.Add(kCategoryIncoming);
            set.Add(kCategoryMissed);
            break;
        case kCallOutgoing:
            // Outgoing adds 2 before 1, so its set's order differs from the other types.
            set.Add(kCategoryOutgoing);
            set.Add(kCategoryAll);
            break;
        case kCallNote:
        case kCallNoteOther:
            set.Add(kCategoryAll);
            set.Add(kCategoryNotes);
            break;
        case kCallTriggered:
            set.Add(kCategoryAll);
            set.Add(kCategoryTriggered);
            break;
        case kCallMessage:
            set.Add(kCategoryAll);
            set.Add(kCategoryMessages);
            break;
        default:
            break;
    }
    return set;
}

CategorySet CategoriesShowingMark(const CallRecord& record) {
    CategorySet set;
    set.Add(kCategoryAll);
    set.Add(kCategoryMarked);
    set.Add(kCategoryQuery);
    // Add skips categories already present. An unmarked outgoing call gives {1, 7, 9, 2}.
    for (int category : CategoriesOf(record)) {
        set.Add(category);
    }
    return set;
}

}  // namespace orvix
