/*
 * Sets up a sandbox where store tests run away from the real settings and disks. The constructor
 * points ORVIX_HOME at a temporary folder and builds a VolumeTable from mountinfo and sys paths
 * inside the sandbox that it never creates, so only card folders added through AddCard get
 * letters. The backup helpers build paths under "backup" and write raw record arrays there.
 * RecordBytes and ChangedOffsets let tests compare a file's bytes before and after an operation.
 */
#include "support/store/StoreFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/store/BackupLocation.h"
#include "support/store/RecordingStub.h"

namespace orvix::test {

// dir_ is declared before volumes_, so it is already built when its path is used here; reordering
// the fields would break this.
StoreSandbox::StoreSandbox() : volumes_(dir_.Path() / "no-mountinfo", dir_.Path() / "no-sys") {
    // The old value is kept so the destructor can restore it, and hadHome_ tells an unset variable
    // apart from one that was set.
    if (const char* home = std::getenv("ORVIX_HOME")) {
        oldHome_ = home;
        hadHome_ = true;
    }
    std::filesystem::create_directories(dir_.Path() / "home/Config");
    ::setenv("ORVIX_HOME", (dir_.Path() / "home").c_str(), 1);
    volumes_.Rescan();
}

// ORVIX_HOME is process-wide, so overlapping sandboxes only come back to the first value if they
// are destroyed in reverse order.
StoreSandbox::~StoreSandbox() {
    if (hadHome_) {
        ::setenv("ORVIX_HOME", oldHome_.c_str(), 1);
    } else {
        ::unsetenv("ORVIX_HOME");
    }
}

// The whole list is passed on each call, so earlier cards stay listed, and the rescan is what
// gives the new folder its letter.
std::filesystem::path StoreSandbox::AddCard(const std::string& name) {
    auto root = dir_.Path() / "cards" / name;
    std::filesystem::create_directories(root);
    cards_.push_back(root.string());
    volumes_.SetExtraCardFolders(cards_);
    volumes_.Rescan();
    return root;
}

// Throws for any folder the volume table does not know, such as one not made by AddCard.
char StoreSandbox::LetterOf(const std::filesystem::path& cardRoot) const {
    auto letter = volumes_.LetterOf(cardRoot);
    if (!letter) {
        throw std::runtime_error("card folder has no letter");
    }
    return *letter;
}

std::string StoreSandbox::BackupPath() const {
    return (dir_.Path() / "backup").string() + "/";
}

// For example devType 1 and yyyymm 201108 give backup/<BackupFolderName(1)>/CallLog/201108
// followed by kBackupLogSuffix.
std::filesystem::path StoreSandbox::BackupLogFile(int devType, int yyyymm) const {
    return dir_.Path() / "backup" / BackupFolderName(devType) / "CallLog" /
           (std::to_string(yyyymm) + kBackupLogSuffix);
}

void StoreSandbox::WriteBackupLog(int devType, int yyyymm,
                                  const std::vector<CallRecord>& records) const {
    WriteFileBytes(BackupLogFile(devType, yyyymm), RecordBytes(records));
}

// Apart from the arguments, every record gets the same day, number and card path.
CallRecord MakeBackupRecord(int index, int32_t callType, const std::u16string& filePath, int year,
                            int month) {
    CallRecord r{};
    r.index = index;
    r.rawRecord[0] = 1;
    r.rawRecord[1] = static_cast<uint8_t>(callType);
    r.valid = 1;
    r.callType = callType;
    r.cardByte2 = 1;
    r.startTime.year = static_cast<uint16_t>(year);
    r.startTime.month = static_cast<uint16_t>(month);
    r.startTime.day = 10;
    SetFieldText(r.number, u"0123456789");
    SetFieldText(r.cardPath, u"G:\\201108\\20110810093015-I-0123456789.wav");
    SetFieldText(r.filePath, filePath);
    return r;
}

// The records are copied byte for byte, padding included, into records.size() * sizeof(CallRecord)
// bytes. The empty check avoids calling memcpy with an empty vector's data pointer.
std::string RecordBytes(const std::vector<CallRecord>& records) {
    std::string bytes(records.size() * sizeof(CallRecord), '\0');
    if (!records.empty()) {
        std::memcpy(bytes.data(), records.data(), bytes.size());
    }
    return bytes;
}

// For example "abc" against "abxde" gives 2, 3 and 4: offset 2 differs, and offsets 3 and 4 lie
// past the shorter string.
std::vector<size_t> ChangedOffsets(const std::string& before, const std::string& after) {
    std::vector<size_t> changed;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i >= before.size() || i >= after.size() || before[i] != after[i]) {
            changed.push_back(i);
        }
    }
    return changed;
}

}  // namespace orvix::test
