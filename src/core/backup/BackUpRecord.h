#pragma once
// One record into the backup store: its recording is copied (or moved) to
// root\YYYYMM\YYYYMMDD\<name>, or an empty "<name>.tmp" placeholder stands for a recording that is
// not on the card, and the record, its `filePath` naming that copy, is appended to the month's
// CallLogBK.dat and to `backupRecords`. A record whose copy exists is skipped, so running twice
// appends nothing. With move the card's file is deleted only once its copy and record are
// written (and flushed); a copy that fails leaves nothing in the store and appends nothing.
// Called on the backup run's thread.
#include "core/backup/BackupLogWriter.h"
#include "core/backup/BackupRecordResult.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/store/CallRecord.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordList.h"

namespace orvix {

class BackupRunListener;

struct BackupTarget {
    const BackupStoreLayout& layout;
    const PathResolver& cardFiles;  // stored card path -> native file
    bool move = false;
    RecordList* backupRecords = nullptr;  // receives a copy of each appended record; may be null
    BackupRunListener* listener = nullptr;
    BackupLogWriter* logs = nullptr;  // keeps a month's log open between records; may be null
};

// `record` may be renamed (MakeRecordingName) but is otherwise left as it is.
BackupRecordResult BackUpRecord(CallRecord& record, const BackupTarget& target);

}  // namespace orvix
