#pragma once
// A user's archive as the stateful test drives it: one recorder card (a folder), the program's
// records of it in memory, and the backup store on the PC, next to a small model of what the user
// expects of them. Every operation runs the program's own code, compares what it reported with
// what happened on disk, updates the model and checks the whole archive against it. A failed
// check throws (through RapidCheck's assertions), naming what differs.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordStore.h"
#include "support/TempDir.h"

namespace orvix::model {

struct Start {
    int year = 2011;
    int month = 8;
    int day = 10;
    int hour = 9;
    int minute = 30;
    int second = 0;
};

// One call the recorder logged.
struct Call {
    int callType = 2;
    Start start;
    std::string number;
    bool recorded = false;
    std::string recording;  // the recording's bytes, when recorded
    std::string path;       // card-relative, as the recorder stores it; "" without recording
    std::string fileName;   // the recording's file name
};

// What the user asks of a backup run.
struct BackupRequest {
    bool move = false;
    bool selection = false;         // the rows picked by `picks`, else every card record
    std::vector<int> picks;         // choices among the shown card rows
    std::optional<int> pullCardAt;  // the card goes away when the run starts this record (1-based)
};

class UserArchive {
public:
    explicit UserArchive(int devType);
    ~UserArchive();
    UserArchive(const UserArchive&) = delete;
    UserArchive& operator=(const UserArchive&) = delete;

    int DevType() const { return devType_; }
    const std::filesystem::path& CardRoot() const { return card_; }

    // The recorder logs a call (a recording named as the recorder names it, or none).
    void RecorderLogs(Call call);
    // The recorder writes one of its records a second time (same bytes).
    void RecorderRepeatsRecord(int choice);
    // The program reads the card again.
    void Reload();
    void BackUp(const BackupRequest& request);
    // On a shown card row.
    void MarkOnCard(int choice);
    void DeleteOnCard(int choice);
    // On a call of the backups view (which shows every stored call).
    void MarkInBackups(int choice);
    void DeleteInBackups(int choice);
    // The call log loses its end (`keep` whole records and `tornBytes` of the next), then the
    // user repairs it.
    void TruncateAndRepair(int keep, int tornBytes);

    // Checks the card and the store against the model.
    void CheckArchive() const;

private:
    struct Slot {  // one record of the card's CallLog.dat
        int call = -1;
        bool valid = true;
        bool marked = false;
    };
    struct Row {  // one record the program read from the card
        int slot = -1;
        int call = -1;
        bool valid = true;
        bool marked = false;
        CallRecord* record = nullptr;
    };

    std::string Key(const Call& call) const;
    std::string KeyOfStored(const CallRecord& stored) const;
    std::vector<uint8_t> SlotBytes(int call, bool valid, bool marked) const;
    std::filesystem::path CallLogPath() const;
    std::string ReadCallLog() const;
    std::filesystem::path CardFile(const Call& call) const;
    std::vector<int> ShownRows() const;
    bool RecordingSharedWithAnotherRecord(int slot) const;
    bool CardLogUnchangedSinceRead() const;

    // Every valid record of the store's month logs, with the log and position it lies at.
    struct StoredRecord {
        CallRecord record;
        std::filesystem::path log;
    };
    std::vector<StoredRecord> ReadStore(size_t* allRecords = nullptr) const;
    // A stored record of the call `key` with the mark `marked`, as the backups view shows it.
    CallRecord* FindInBackupsView(RecordStore& view, const std::string& key, bool marked) const;
    std::unique_ptr<RecordStore> LoadBackupsView() const;
    void AfterRepairReadBack(size_t kept);

    int devType_;
    test::TempDir dir_;
    std::string oldHome_;
    bool hadHome_ = false;
    std::filesystem::path card_;
    std::string backupPath_;
    char drive_ = 'G';

    std::vector<Call> calls_;
    std::vector<Slot> slots_;
    std::set<int> recordingsOnCard_;  // calls whose recording is on the card
    bool callLogPresent_ = true;
    int callLogEdition_ = 0;  // counts the changes of CallLog.dat not made by the program
    int editionAtRead_ = 0;

    std::unique_ptr<RecordStore> program_;
    std::vector<Row> rows_;
    // The store: each call's key with the marks of the records that hold it. A key with a
    // recording holds at most one.
    std::map<std::string, std::multiset<bool>> stored_;
    std::map<std::string, int> callOfKey_;  // a call of each key, for its recording's bytes
};

}  // namespace orvix::model
