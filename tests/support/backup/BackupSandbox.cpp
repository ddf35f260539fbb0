/*
 * Builds a backup fixture over a StoreSandbox. The constructor adds a card volume and points the
 * RecordStore at the sandbox's backup path. AddCardRecord puts call records in memory and their
 * recordings on the card, and Settings gives a backup run the card's log, the volume lookup and
 * the store's backup records. After a run, StoreRoot, LogRecords and AllFiles read back what it
 * left on disk, and RecordingBytes makes recording contents that can be told apart.
 */
#include "support/backup/BackupSandbox.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/platform/FileFingerprint.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/store/BackupLocation.h"
#include "core/store/DrivePaths.h"
#include "support/store/RecordingStub.h"

namespace orvix::test {

namespace fs = std::filesystem;

// card_ and drive_ are set from sandbox_, which works only because sandbox_ is declared before
// them.
BackupSandbox::BackupSandbox() : card_(sandbox_.AddCard("card")), drive_(sandbox_.LetterOf(card_)) {
    store_.SetBackupPath(sandbox_.BackupPath());
    // Writes 128 zero bytes so the card's CallLog.dat exists and Settings has a file to
    // fingerprint.
    WriteFileBytes(card_ / "CallLog.dat", std::string(128, '\0'));
}

CallRecord& BackupSandbox::AddCardRecord(const CardRecordEntry& entry) {
    auto record = NewCallRecord();
    CallRecord& r = *record;
    // The index is the count before appending, so records are numbered 0, 1, 2 and so on in the
    // order they are added.
    r.index = static_cast<int32_t>(store_.cardRecords.Count());
    r.rawRecord[0] = 1;
    r.rawRecord[1] = static_cast<uint8_t>(entry.callType);
    r.rawRecord[2] = 1;
    r.valid = 1;
    r.callType = entry.callType;
    r.cardByte2 = 1;
    r.startTime = {static_cast<uint16_t>(entry.year),
                   static_cast<uint16_t>(entry.month),
                   0,
                   static_cast<uint16_t>(entry.day),
                   static_cast<uint16_t>(entry.hour),
                   static_cast<uint16_t>(entry.minute),
                   static_cast<uint16_t>(entry.second),
                   0};
    SetFieldText(r.number, entry.number);
    // The sandbox's drive letter, a colon and a backslash go in front of the relative path, so
    // with letter D "201108\x.wav" becomes "D:\201108\x.wav"; the card path and the file path both
    // get it.
    std::u16string stored = Utf8ToUtf16(std::string{drive_, ':', '\\'} + entry.relativePath);
    SetFieldText(r.cardPath, stored);
    SetFieldText(r.filePath, stored);
    if (entry.recording) {
        std::string relative = entry.relativePath;
        // On disk the backslashes become '/', so the file lands in a subfolder of the card folder.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        WriteFileBytes(card_ / relative, *entry.recording);
    }
    return store_.cardRecords.Append(std::move(record));
}

BackupRunSettings BackupSandbox::Settings(bool move) {
    BackupRunSettings settings;
    settings.backupPath = sandbox_.BackupPath();
    settings.devType = 0;
    settings.move = move;
    settings.cardLogPath = card_ / "CallLog.dat";
    settings.cardLogAsRead = FingerprintOf(settings.cardLogPath);
    // The lambda keeps a reference to the sandbox's volume table, and backupRecords points into
    // store_, so the settings must not outlive this sandbox.
    settings.cardFiles = [&volumes = sandbox_.Volumes()](std::string_view stored) {
        return NativeCardPath(stored, volumes);
    };
    settings.backupRecords = &store_.backupRecords;
    return settings;
}

fs::path BackupSandbox::StoreRoot() const {
    return sandbox_.Root() / "backup" / BackupFolderName(0);
}

fs::path BackupSandbox::StoreFile(const std::string& relative) const {
    return StoreRoot() / relative;
}

std::vector<CallRecord> BackupSandbox::LogRecords(int yyyymm) const {
    std::string bytes;
    std::ifstream in(sandbox_.BackupLogFile(0, yyyymm), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // Integer division drops a trailing part record, so 2.5 records' worth of bytes gives 2. A
    // missing log reads as no bytes and so no records.
    std::vector<CallRecord> records(bytes.size() / sizeof(CallRecord));
    if (!records.empty()) {
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(CallRecord));
    }
    return records;
}

std::vector<std::string> BackupSandbox::AllFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(sandbox_.Root())) {
        if (!e.is_directory()) {
            files.push_back(fs::relative(e.path(), sandbox_.Root()).string());
        }
    }
    // Sorting lets tests compare against a fixed list whatever order the directory walk gives.
    std::sort(files.begin(), files.end());
    return files;
}

std::string RecordingBytes(size_t size, char seed) {
    std::string bytes = WavStubBytes(size);
    // Bytes from 60 on follow the stub header. Byte i is seed + 7·i wrapped to a byte, so seed 0
    // gives 164 at byte 60 (420 − 256). Sizes up to 60 leave the bare stub.
    for (size_t i = 60; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7));
    }
    return bytes;
}

}  // namespace orvix::test
