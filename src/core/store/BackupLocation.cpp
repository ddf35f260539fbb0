/*
 * Builds the backup store's folder and monthly log paths by appending fixed pieces to the
 * configured backup path, each function extending the one before it.
 */
#include "core/store/BackupLocation.h"

#include <cstdio>

namespace orvix {

const char* BackupFolderName(int devType) {
    return devType == 1 ? "VeskDeviceBackupT" : "VeskDeviceBackup";
}

std::string BackupPathAsFolder(std::string_view backupPath) {
    std::string path(backupPath);
    // An empty path stays empty, so the store folder then becomes the relative
    // "VeskDeviceBackup\".
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return path;
}

std::string BackupStoreFolder(std::string_view backupPath, int devType) {
    return BackupPathAsFolder(backupPath) + BackupFolderName(devType) + "\\";
}

std::string BackupLogFolder(std::string_view backupPath, int devType) {
    return BackupStoreFolder(backupPath, devType) + "CallLog";
}

std::string BackupLogPath(std::string_view backupPath, int devType, int year, int month) {
    char name[48];
    // %04d%02d pads, so year 2024, month 3 gives "\202403CallLogBK.dat"; the month form prints
    // yyyymm as it is.
    std::snprintf(name, sizeof name, "\\%04d%02d%s", year, month, kBackupLogSuffix);
    return BackupLogFolder(backupPath, devType) + name;
}

std::string BackupLogPathForMonth(std::string_view backupPath, int devType, int yyyymm) {
    char name[48];
    std::snprintf(name, sizeof name, "\\%d%s", yyyymm, kBackupLogSuffix);
    return BackupLogFolder(backupPath, devType) + name;
}

}  // namespace orvix
