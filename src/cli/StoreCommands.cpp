// list and backups: the card loader and the backup loader of the desktop program, run on the
// calling thread, printing the records they keep.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "cli/CardArgs.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/CardDetection.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"
#include "core/store/RecordingLocation.h"

namespace orvix::cli {

namespace {

namespace fs = std::filesystem;

void PrintRecords(const RecordList& records, int devType, bool json, const PathResolver& resolve) {
    if (json) {
        JsonWriter writer(std::cout);
        writer.BeginObject().Field("deviceType", devType).Key("records").BeginArray();
        for (const auto& record : records) {
            WriteRecordJson(writer, *record, devType, resolve);
        }
        writer.EndArray().EndObject();
        return;
    }
    for (const auto& record : records) {
        std::cout << RecordLine(*record, devType, resolve) << '\n';
    }
}

}  // namespace

int RunList(const Args& args) {
    auto parsed = ParseCommand(args, {"--drive", "--type"}, {"--json"}, 1,
                               "list CARD_ROOT [--drive X] [--type N] [--json]");
    if (!parsed) {
        return 1;
    }
    const fs::path root = parsed->positional[0];
    if (!IsFolder(root)) {
        return Fail(root.string() + ": no such folder");
    }
    auto driveOption = DriveOption(*parsed, root);
    auto typeOption = TypeOption(*parsed, root);
    if (!driveOption || !typeOption) {
        return 1;
    }
    const char drive = *driveOption;
    const int devType = *typeOption;
    const fs::path callLog = root / "CallLog.dat";
    if (!IsRegularFile(callLog)) {
        return Fail(callLog.string() + ": no such file");
    }
    RecordStore store;
    if (!LoadCardInline(store, callLog, drive, devType)) {
        return Fail(callLog.string() + ": cannot be read");
    }

    PrintRecords(store.cardRecords, devType, parsed->Has("--json"), BindDriveToFolder(drive, root));
    return 0;
}

int RunBackups(const Args& args) {
    auto parsed =
        ParseCommand(args, {"--type"}, {"--json"}, 1, "backups BACKUP_PATH --type N [--json]");
    if (!parsed) {
        return 1;
    }
    auto typeValue = parsed->Option("--type");
    if (!typeValue) {
        return Fail("usage: orvix-cli backups BACKUP_PATH --type N [--json]");
    }
    auto devType = DeviceTypeValue(*typeValue);
    if (!devType) {
        return 1;
    }
    if (!IsFolder(parsed->positional[0])) {
        return Fail(parsed->positional[0] + ": no such folder");
    }
    const std::string backupPath = AsBackupPath(parsed->positional[0]);

    RecordStore store;
    store.SetBackupPath(backupPath);
    store.devType = *devType;
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
    loader.LoadBackups();

    int status = 0;
    for (const std::string& file : loader.LastLoadReport().unreadableFiles) {
        std::cerr << "orvix-cli: " << file << ": cannot be read\n";
        status = 2;
    }
    PrintRecords(store.backupRecords, *devType, parsed->Has("--json"),
                 BackupRecordResolver(backupPath));
    return status;
}

}  // namespace orvix::cli
