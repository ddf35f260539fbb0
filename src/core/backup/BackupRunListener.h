#pragma once
// What a backup run reports while it works: the number of records, the record being started, the
// destination of its copy and the result of each record. Called on the run's own thread; a window
// that shows these hands them over to its UI thread itself.
#include <cstddef>
#include <string>

#include "core/backup/BackupRecordResult.h"

namespace orvix {

class BackupRunListener {
public:
    virtual ~BackupRunListener() = default;
    // Another run holds the lock on `folder` (the store or the card); the run waits for it.
    virtual void WaitingForLock(const std::string& /*folder*/) {}
    virtual void RunStarted(size_t /*recordCount*/) {}
    // `position` counts from 1.
    virtual void RecordStarting(size_t /*position*/) {}
    virtual void DestinationChosen(const std::string& /*nativePath*/) {}
    virtual void RecordFinished(const BackupRecordResult& /*result*/) {}
};

}  // namespace orvix
