#include "core/store/RecordList.h"

#include <new>

namespace orvix {

namespace {

// About 1 MiB a block: large enough to come straight from the system, already zeroed.
constexpr size_t kBlockRecords = 1024;

}  // namespace

CallRecord& RecordList::Append(std::unique_ptr<CallRecord> record) {
    records_.emplace_back(std::move(record));
    return *records_.back();
}

CallRecord& RecordList::Spare() {
    if (blocks_.empty() || usedInLastBlock_ == kBlockRecords) {
        // calloc: a call record is plain data, and fresh pages need no clearing.
        auto* block = static_cast<CallRecord*>(std::calloc(kBlockRecords, sizeof(CallRecord)));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        blocks_.emplace_back(block);
        usedInLastBlock_ = 0;
    }
    return blocks_.back().get()[usedInLastBlock_];
}

CallRecord& RecordList::AppendSpare() {
    CallRecord& record = Spare();
    records_.emplace_back(&record);
    ++usedInLastBlock_;
    return record;
}

void RecordList::AppendAllFrom(RecordList& other) {
    if (&other == this) {
        return;
    }
    records_.splice(records_.end(), other.records_);
    if (blocks_.empty()) {
        blocks_ = std::move(other.blocks_);
        usedInLastBlock_ = other.usedInLastBlock_;
    } else {
        // This list's last block stays last, so its spare records are still handed out in turn.
        blocks_.insert(blocks_.end() - 1, std::make_move_iterator(other.blocks_.begin()),
                       std::make_move_iterator(other.blocks_.end()));
    }
    other.blocks_.clear();
    other.usedInLastBlock_ = 0;
}

RecordList::iterator RecordList::Erase(iterator position) {
    if (listener_ != nullptr) {
        listener_->RecordAboutToBeFreed(*this, position->get());
    }
    return records_.erase(position);
}

void RecordList::Clear() {
    if (records_.empty()) {
        blocks_.clear();
        usedInLastBlock_ = 0;
        return;
    }
    if (listener_ != nullptr) {
        listener_->ListAboutToBeCleared(*this);
    }
    records_.clear();
    blocks_.clear();
    usedInLastBlock_ = 0;
}

}  // namespace orvix
