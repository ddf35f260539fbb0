#include "core/store/RecordList.h"

namespace orvix {

CallRecord& RecordList::Append(std::unique_ptr<CallRecord> record) {
    records_.push_back(std::move(record));
    return *records_.back();
}

void RecordList::AppendAllFrom(RecordList& other) {
    if (&other != this) {
        records_.splice(records_.end(), other.records_);
    }
}

RecordList::iterator RecordList::Erase(iterator position) {
    if (listener_ != nullptr) {
        listener_->RecordAboutToBeFreed(*this, position->get());
    }
    return records_.erase(position);
}

void RecordList::Clear() {
    if (records_.empty()) {
        return;
    }
    if (listener_ != nullptr) {
        listener_->ListAboutToBeCleared(*this);
    }
    records_.clear();
}

}  // namespace orvix
