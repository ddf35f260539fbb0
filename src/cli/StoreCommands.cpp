// list and backups: the card loader and the backup loader of the desktop program, run on the
// calling thread, printing the records they keep.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/BackupLocation.h"
#include "core/store/CardDetection.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

namespace fs = std::filesystem;

std::optional<ParsedArgs> ParseWithUsage(const Args& args, const std::set<std::string>& values,
                                         const char* usage) {
    std::string error;
    auto parsed = ParseArgs(args, values, {"--json"}, error);
    if (!parsed) {
        Fail(error);
        return std::nullopt;
    }
    if (parsed->positional.size() != 1) {
        Fail(std::string("usage: orvix-cli ") + usage);
        return std::nullopt;
    }
    return parsed;
}

// "0" or "1"; nothing for anything else.
std::optional<int> DeviceTypeArg(const std::string& value) {
    if (value == "0" || value == "1") {
        return value[0] - '0';
    }
    return std::nullopt;
}

// The letter of the volume mounted at `root`, else D.
char DefaultDrive(const fs::path& root) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    VolumeTable& volumes = SystemVolumes();
    volumes.Rescan();
    for (const Volume& v : volumes.Volumes()) {
        if (v.removable && fs::path(v.mountPoint) == canonical) {
            return v.letter;
        }
    }
    return 'D';
}

RecordLoader::Options InlineOptions() {
    RecordLoader::Options options;
    options.inlineLoader = true;
    // Listing never writes to the card; a rebuild is the repair command's business.
    options.rebuildShortLogs = false;
    return options;
}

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

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

int RunList(const Args& args) {
    auto parsed = ParseWithUsage(args, {"--drive", "--type"},
                                 "list CARD_ROOT [--drive X] [--type N] [--json]");
    if (!parsed) {
        return 1;
    }
    const fs::path root = parsed->positional[0];
    if (!IsFolder(root)) {
        return Fail(root.string() + ": no such folder");
    }
    char drive = 0;
    if (auto value = parsed->Option("--drive")) {
        if (value->size() != 1 || !std::isalpha(static_cast<unsigned char>((*value)[0]))) {
            return Fail("--drive takes one letter, not \"" + *value + "\"");
        }
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0])));
    } else {
        drive = DefaultDrive(root);
    }
    int devType = DeviceTypeOfCard(root);
    if (auto value = parsed->Option("--type")) {
        auto type = DeviceTypeArg(*value);
        if (!type) {
            return Fail("--type takes 0 or 1, not \"" + *value + "\"");
        }
        devType = *type;
    }
    const fs::path callLog = root / "CallLog.dat";
    if (!IsRegularFile(callLog)) {
        return Fail(callLog.string() + ": no such file");
    }
    File probe = File::OpenRead(callLog);
    if (!probe.IsOpen() || probe.Size() < 0) {
        return Fail(callLog.string() + ": cannot be read");
    }
    probe.Close();

    RecordStore store;
    store.cardLogPath = callLog.string();
    store.cardDrive = drive;
    store.devType = devType;
    store.readingCard = true;
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineOptions());
    loader.StartLoader();

    PrintRecords(store.cardRecords, devType, parsed->Has("--json"), BindDriveToFolder(drive, root));
    return 0;
}

int RunBackups(const Args& args) {
    auto parsed = ParseWithUsage(args, {"--type"}, "backups BACKUP_PATH --type N [--json]");
    if (!parsed) {
        return 1;
    }
    auto typeValue = parsed->Option("--type");
    if (!typeValue) {
        return Fail("usage: orvix-cli backups BACKUP_PATH --type N [--json]");
    }
    auto devType = DeviceTypeArg(*typeValue);
    if (!devType) {
        return Fail("--type takes 0 or 1, not \"" + *typeValue + "\"");
    }
    std::string backupPath = parsed->positional[0];
    if (!IsFolder(backupPath)) {
        return Fail(backupPath + ": no such folder");
    }
    // The setting always ends in a separator; the store's paths are appended to it.
    if (backupPath.back() != '/' && backupPath.back() != '\\') {
        backupPath += '/';
    }

    RecordStore store;
    store.SetBackupPath(backupPath);
    store.devType = *devType;
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineOptions());
    loader.LoadBackups();

    int status = 0;
    for (int month : store.backupMonths) {
        auto file = NativePath(BackupLogPathForMonth(backupPath, *devType, month));
        File log = file ? File::OpenRead(*file) : File();
        if (!log.IsOpen() || log.Size() < 0) {
            std::cerr << "orvix-cli: " << (file ? *file : std::to_string(month))
                      << ": cannot be read\n";
            status = 2;
        }
    }
    PrintRecords(store.backupRecords, *devType, parsed->Has("--json"), SystemPathResolver());
    return status;
}

}  // namespace orvix::cli
