/*
 * Each source hands out records through a cursor that only moves forward, so a second pass over
 * the same records needs a new source.
 */
#include "core/backup/BackupSource.h"

namespace orvix {

bool CardRecordsSource::Next(CallRecord*& record) {
    if (next_ == list_.end()) {
        return false;
    }
    record = next_->get();
    ++next_;
    return true;
}

bool RecordPointersSource::Next(CallRecord*& record) {
    if (next_ >= records_.size()) {
        return false;
    }
    record = records_[next_++];
    return true;
}

}  // namespace orvix
