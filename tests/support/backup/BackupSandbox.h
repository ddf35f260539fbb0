#pragma once
// A card folder with recordings and card records in memory, and an empty backup store beside it,
// for backup, import and repair tests. The card is known to the sandbox's volume table only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/BackupRun.h"
#include "core/store/CallRecord.h"
#include "core/store/RecordStore.h"
#include "support/store/StoreFixture.h"

namespace orvix::test {

struct CardRecordEntry {
    std::string relativePath;  // "201108\20110810093015-I-123.wav", stored after "X:\"
    int32_t callType = 2;
    std::u16string number = u"123";
    int year = 2011;
    int month = 8;
    int day = 10;
    int hour = 9;
    int minute = 30;
    int second = 15;
    // Bytes of the recording on the card; no file when unset.
    std::optional<std::string> recording;
};

class BackupSandbox {
public:
    BackupSandbox();

    StoreSandbox& Sandbox() { return sandbox_; }
    const std::filesystem::path& Card() const { return card_; }
    char Drive() const { return drive_; }
    RecordStore& Store() { return store_; }

    // Appends a record to the store's card records (and writes its recording).
    CallRecord& AddCardRecord(const CardRecordEntry& entry);
    // Settings of a run into the sandbox's store with the card's CallLog.dat.
    BackupRunSettings Settings(bool move);

    // The store root "<backup>/VeskDeviceBackup" (device type 0).
    std::filesystem::path StoreRoot() const;
    std::filesystem::path StoreFile(const std::string& relative) const;
    // The records of a month's CallLogBK.dat, whole ones only.
    std::vector<CallRecord> LogRecords(int yyyymm) const;
    // Every file below the sandbox, relative to it, sorted.
    std::vector<std::string> AllFiles() const;

private:
    StoreSandbox sandbox_;
    std::filesystem::path card_;
    char drive_;
    RecordStore store_;
};

// A recorder .wav of `size` bytes whose audio bytes count up, so copies can be compared.
std::string RecordingBytes(size_t size, char seed = 0);

}  // namespace orvix::test
