#pragma once
// The records a backup run goes through, in order: all card records, or the records behind the
// selected rows of a list (the window adapts its selection to this). Used on the run's thread.
#include <cstddef>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordList.h"

namespace orvix {

class BackupSource {
public:
    virtual ~BackupSource() = default;
    // The number of records (or rows) the run will offer; the progress range.
    virtual size_t Count() const = 0;
    // The next record; false when there is none left (or the list went away). A row without a
    // record yields true with `record` null.
    virtual bool Next(CallRecord*& record) = 0;
    // True only for the whole of the card's records: only such a run may delete the card's call
    // log after moving.
    virtual bool CoversAllCardRecords() const { return false; }
};

// Every record of `cardRecords`, in list order.
class CardRecordsSource : public BackupSource {
public:
    explicit CardRecordsSource(RecordList& cardRecords)
        : list_(cardRecords), next_(cardRecords.begin()) {}
    size_t Count() const override { return list_.Count(); }
    bool Next(CallRecord*& record) override;
    bool CoversAllCardRecords() const override { return true; }

private:
    RecordList& list_;
    RecordList::iterator next_;
};

// A fixed list of records (a snapshot of selected rows).
class RecordPointersSource : public BackupSource {
public:
    explicit RecordPointersSource(std::vector<CallRecord*> records)
        : records_(std::move(records)) {}
    size_t Count() const override { return records_.size(); }
    bool Next(CallRecord*& record) override;

private:
    std::vector<CallRecord*> records_;
    size_t next_ = 0;
};

}  // namespace orvix
