#include "core/store/BackupLocation.h"

#include <cstdio>

namespace orvix {

const char* BackupFolderName(int devType) {
    return devType == 1 ? "VeskDeviceBackupT" : "VeskDeviceBackup";
}

std::string BackupLogFolder(std::string_view backupPath, int devType) {
    std::string path(backupPath);
    path += BackupFolderName(devType);
    path += "\\CallLog";
    return path;
}

std::string BackupLogPath(std::string_view backupPath, int devType, int year, int month) {
    char name[48];
    std::snprintf(name, sizeof name, "\\%04d%02d%s", year, month, kBackupLogSuffix);
    return BackupLogFolder(backupPath, devType) + name;
}

std::string BackupLogPathForMonth(std::string_view backupPath, int devType, int yyyymm) {
    char name[48];
    std::snprintf(name, sizeof name, "\\%d%s", yyyymm, kBackupLogSuffix);
    return BackupLogFolder(backupPath, devType) + name;
}

}  // namespace orvix
