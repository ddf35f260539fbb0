#pragma once
// Where the backup store of one device type keeps things, as native paths:
//   root = BackupPath + "VeskDeviceBackup[T]\" (BackupStoreFolder)
//   root + YYYYMM\YYYYMMDD\<name>         the copy of a recording
//   the same + ".tmp"                     an empty placeholder for a record without recording
//   root + CallLog\YYYYMMCallLogBK.dat     the month's call log (1076-byte CallRecords)
// YYYYMM, YYYYMMDD and <name> come from the record's card path (BackupNameOf). When another file
// already holds a name, the copy takes "<stem>~N<.ext>" (N from 2), recorded in its log record.
// Any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/CallRecord.h"

namespace orvix {

inline constexpr const char* kPlaceholderSuffix = ".tmp";

enum class BackupNameStatus {
    kOk,
    kNoDash,  // the card path holds no "-": no recording name
    kUnsafe,  // the name would not stay in its day folder, or its date is not one
};

// The parts of a card path the store is filed by: the 14 characters before its first "-" are the
// start time YYYYMMDDhhmmss, and the name runs from them to the end. They must be digits, with a
// year from 1000, whose month is the record's start month: the loader and the write-back find the
// month file again by the start time. The name must hold no folder separator, since the card
// supplies it. The path is the record's whole one (WholeCardPath()), not the cut `cardPath`.
struct BackupName {
    BackupNameStatus status = BackupNameStatus::kNoDash;
    std::string month;  // YYYYMM
    std::string day;    // YYYYMMDD
    std::string name;   // UTF-8
};

BackupName BackupNameOf(const CallRecord& record);

// The recording's path on the card as the card wrote it: `filePath` when it is the whole of
// `cardPath` (which a long path is cut to), else `cardPath`.
std::u16string_view WholeCardPath(const CallRecord& record);

class BackupStoreLayout {
public:
    // `backupPath` is the `BackupPath` setting's value (with or without its final separator);
    // nothing when it is empty, relative or names an unknown drive.
    static std::optional<BackupStoreLayout> For(std::string_view backupPath, int devType);

    const std::filesystem::path& BackupFolder() const { return backupFolder_; }
    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path LogFolder() const { return root_ / "CallLog"; }

    std::filesystem::path MonthFolder(const BackupName& n) const { return root_ / n.month; }
    std::filesystem::path DayFolder(const BackupName& n) const { return MonthFolder(n) / n.day; }
    // `copyNumber` 1 is the name itself; a higher one is the name a clash makes it take.
    std::filesystem::path CopyPath(const BackupName& n, int copyNumber = 1) const {
        return DayFolder(n) / NumberedName(n.name, copyNumber);
    }
    std::filesystem::path PlaceholderPath(const BackupName& n, int copyNumber = 1) const {
        return DayFolder(n) / (NumberedName(n.name, copyNumber) + kPlaceholderSuffix);
    }
    std::filesystem::path LogPath(const BackupName& n) const {
        return LogFolder() / (n.month + "CallLogBK.dat");
    }

private:
    BackupStoreLayout() = default;
    static std::string NumberedName(const std::string& name, int copyNumber);

    std::filesystem::path backupFolder_;
    std::filesystem::path root_;
};

}  // namespace orvix
