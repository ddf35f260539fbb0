#pragma once
// Record categories: the numbers of the list panes and of the category tree's nodes, and the rule
// that puts a record into them. Pure functions; any thread.
#include <cstdint>

#include "core/store/CallRecord.h"

namespace orvix {

enum RecordCategory : int {
    kCategoryAll = 1,
    kCategoryOutgoing = 2,
    kCategoryIncoming = 3,
    kCategoryNotes = 4,
    kCategoryTriggered = 5,
    kCategoryMessages = 6,
    kCategoryMarked = 7,
    kCategoryMissed = 8,
    kCategoryQuery = 9,
    kCategoryImported = 10,
};

// Language text of the category's tree label.
int CategoryLabelTextId(int category);

// A small set of categories, in the order the rule names them.
class CategorySet {
public:
    void Add(int category) {
        if (category >= 0 && category < kCapacity && !Contains(category)) {
            items_[count_++] = static_cast<uint8_t>(category);
            mask_ = static_cast<uint16_t>(mask_ | (1u << category));
        }
    }
    bool Contains(int category) const {
        return category >= 0 && category < kCapacity && (mask_ & (1u << category)) != 0;
    }
    bool Empty() const { return count_ == 0; }
    int Size() const { return count_; }
    int operator[](int i) const { return items_[i]; }
    const uint8_t* begin() const { return items_; }
    const uint8_t* end() const { return items_ + count_; }
    // Bit c set for category c; ascending order is the order of the bits.
    uint16_t Mask() const { return mask_; }

private:
    static constexpr int kCapacity = 16;
    uint8_t items_[kCapacity] = {};
    uint8_t count_ = 0;
    uint16_t mask_ = 0;
};

// Category 7 when marked, then the categories of the call type. Categories 9 and 10 never come
// from a record.
CategorySet CategoriesOf(const CallRecord& record);

// The categories whose panes may list the record and so show its mark: all calls, marked and
// query results, then those of its call type.
CategorySet CategoriesShowingMark(const CallRecord& record);

}  // namespace orvix
