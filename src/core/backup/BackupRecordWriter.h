#pragma once
// Records into the backup store, one at a time: a record's recording is copied (or moved) to
// root\YYYYMM\YYYYMMDD\<name>, or an empty "<name>.tmp" placeholder stands for a call without
// recording, and the record, its `filePath` naming that file, is appended to the month's
// CallLogBK.dat and to `backupRecords`. Records flagged deleted are never backed up. A recording
// the card logged (a card path naming it and its length in recordSeconds) that is not on the card
// now, or a card that has gone (no CallLog.dat at its root), is a failure, never a placeholder,
// unless the store already holds the call.
//
// Whether a record is already backed up is decided from the month's log and the files together,
// by the call's identity (CallIdentity.h), so a run stopped at any point and run again completes
// the job and adds nothing twice:
//  - a call the log holds is not appended again; its copy is checked (and, cut short by a crash,
//    copied again) before a move deletes the card's file;
//  - a call the log holds only as a placeholder, whose recording is on the card now, gets its
//    copy: the placeholder's record is flagged deleted, the copy's appended, the placeholder
//    removed;
//  - a copy in the store that no record names yet (the run died before appending) is taken when
//    it holds the card file's bytes, and its record appended;
//  - a different file under the name, or a name another call's record holds, never counts as
//    this call's copy: the copy takes the next free "<stem>~N<.ext>".
// Card files are opened without following links and only when regular; the card's file is
// deleted only after its copy and record are flushed to the disk, and only if it is still the
// file that was copied. Used on the run's thread while the run holds the store's lock (and, for
// a move, the card's).
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/backup/BackupLogWriter.h"
#include "core/backup/BackupRecordResult.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/backup/MonthLogIndex.h"
#include "core/platform/File.h"
#include "core/platform/NoFollow.h"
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
};

class BackupRecordWriter {
public:
    explicit BackupRecordWriter(const BackupTarget& target) : target_(target) {}

    // `record` may be renamed (MakeRecordingName) but is otherwise left as it is.
    BackupRecordResult BackUp(CallRecord& record);

    // Flushes everything written to the store so far; false when the disk reports a failure.
    bool FlushStore();

private:
    struct CardFile {
        std::filesystem::path root;  // the card's root folder
        std::filesystem::path path;  // native
        File file;                   // open when the recording is on the card
        std::optional<FileIdentity> identity;
    };

    MonthLogIndex* IndexFor(const BackupName& name);
    std::optional<BackupOutcome> OpenCardFile(const CallRecord& record, CardFile& card);
    BackupOutcome CheckLoggedCopy(const std::filesystem::path& copy, const CardFile& card);
    std::optional<BackupOutcome> PlaceCopy(const BackupName& name, const MonthLogIndex& index,
                                           const CardFile& card, std::filesystem::path& placed);
    std::optional<BackupOutcome> PlacePlaceholder(const BackupName& name,
                                                  const MonthLogIndex& index,
                                                  std::filesystem::path& placed);
    bool DayFolderReady(const BackupName& name);
    std::optional<BackupOutcome> ReadyToPlace(const BackupName& name);
    bool Append(const CallRecord& record, const BackupName& name,
                const std::filesystem::path& placed, MonthLogIndex& index,
                BackupRecordResult& result);
    bool RetirePlaceholderRecord(const BackupName& name, const CallRecord& placeholder);
    void RemovePlaceholderFile(const CallRecord& placeholder, const MonthLogIndex& index);
    void BackUpRecording(const CallRecord& record, const BackupName& name, const CardFile& card,
                         MonthLogIndex& index, BackupRecordResult& result);
    // `namedOnCard`: the card path named a recording before the record was given a name here.
    void BackUpWithoutRecording(const CallRecord& record, const BackupName& name, bool namedOnCard,
                                const CardFile& card, MonthLogIndex& index,
                                BackupRecordResult& result);
    void RemoveCardFile(const CardFile& card, BackupRecordResult& result);

    const BackupTarget& target_;
    BackupLogWriter logs_;
    std::map<std::string, MonthLogIndex> indexes_;                 // by YYYYMM
    std::map<std::string, std::optional<std::string>> cardRoots_;  // by "X:\"
    std::set<std::string> readyDays_;  // YYYYMMDD folders made and checked this run
    // How often this run met each call without recording (NoRecordingKeyOf): the n-th is in the
    // store when the store holds n placeholders of that call.
    std::map<std::string, size_t> seenWithoutRecording_;
    bool madeHere_ = false;  // the record's copy or placeholder was made by this call
};

}  // namespace orvix
