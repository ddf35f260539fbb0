#pragma once
// A sandbox for store tests: a private settings folder (ORVIX_HOME), a volume table that knows
// only the card folders made here (drive letters from D), and writers for card roots and the
// backup store.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/store/CallRecord.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"

namespace orvix::test {

class StoreSandbox {
public:
    StoreSandbox();
    ~StoreSandbox();
    StoreSandbox(const StoreSandbox&) = delete;
    StoreSandbox& operator=(const StoreSandbox&) = delete;

    const std::filesystem::path& Root() const { return dir_.Path(); }
    VolumeTable& Volumes() { return volumes_; }

    // A card folder "cards/<name>" listed as a removable volume; returns its root.
    std::filesystem::path AddCard(const std::string& name);
    char LetterOf(const std::filesystem::path& cardRoot) const;

    // The backup store root, ending in '/' as the `BackupPath` setting does.
    std::string BackupPath() const;
    void WriteBackupLog(int devType, int yyyymm, const std::vector<CallRecord>& records) const;
    std::filesystem::path BackupLogFile(int devType, int yyyymm) const;

private:
    TempDir dir_;
    std::string oldHome_;
    bool hadHome_ = false;
    VolumeTable volumes_;
    std::vector<std::string> cards_;
};

// A backup record as a backup run would write it.
CallRecord MakeBackupRecord(int index, int32_t callType, const std::u16string& filePath,
                            int year = 2011, int month = 8);

std::string RecordBytes(const std::vector<CallRecord>& records);

// The offsets at which two versions of a file differ (every offset past the shorter one).
std::vector<size_t> ChangedOffsets(const std::string& before, const std::string& after);

}  // namespace orvix::test
