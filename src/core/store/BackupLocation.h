#pragma once
// Where the PC backup store keeps its call logs: below the folder the `BackupPath` setting names,
// one folder per device type ("VeskDeviceBackup" / "VeskDeviceBackupT") with
// "CallLog\YYYYMMCallLogBK.dat" for each month. The setting's value normally ends in a separator;
// one that does not (edited by hand) still names the folder the store lies in, never a prefix of
// a sibling's name. Paths are built in the stored form (backslashes); NativePath() resolves them.
// Pure functions; any thread.
#include <string>
#include <string_view>

namespace orvix {

inline constexpr const char* kBackupLogSuffix = "CallLogBK.dat";

const char* BackupFolderName(int devType);

// `backupPath` ending in a separator ("\" added when it ends in none); empty stays empty.
std::string BackupPathAsFolder(std::string_view backupPath);
// "<backupPath>\<folder>\": the store of one device type. The backup run, the loader, the
// write-back and orvix-cli all find the store here.
std::string BackupStoreFolder(std::string_view backupPath, int devType);

// "<backupPath><folder>\CallLog"
std::string BackupLogFolder(std::string_view backupPath, int devType);
// "<backupPath><folder>\CallLog\YYYYMMCallLogBK.dat"
std::string BackupLogPath(std::string_view backupPath, int devType, int year, int month);
// The same for a month number YYYYMM, as the loader names it.
std::string BackupLogPathForMonth(std::string_view backupPath, int devType, int yyyymm);

}  // namespace orvix
