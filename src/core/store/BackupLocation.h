#pragma once
// Where the PC backup store keeps its call logs: below the `BackupPath` setting, one folder per
// device type ("VeskDeviceBackup" / "VeskDeviceBackupT") with "CallLog\YYYYMMCallLogBK.dat" for
// each month. Paths are built in the stored form (backslashes); NativePath() resolves them.
// Pure functions; any thread.
#include <string>
#include <string_view>

namespace orvix {

inline constexpr const char* kBackupLogSuffix = "CallLogBK.dat";

const char* BackupFolderName(int devType);

// "<backupPath><folder>\CallLog"
std::string BackupLogFolder(std::string_view backupPath, int devType);
// "<backupPath><folder>\CallLog\YYYYMMCallLogBK.dat"
std::string BackupLogPath(std::string_view backupPath, int devType, int year, int month);
// The same for a month number YYYYMM, as the loader names it.
std::string BackupLogPathForMonth(std::string_view backupPath, int devType, int yyyymm);

}  // namespace orvix
