// backup, import and repair: the backup run, the import and the card call-log repair of the
// desktop program, run on the calling thread.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/CardArgs.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/backup/BackupRun.h"
#include "core/backup/ImportRun.h"
#include "core/backup/RepairRun.h"
#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/CardDetection.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kPartWay = 2;

class ResultCollector : public BackupRunListener {
public:
    void RecordFinished(const BackupRecordResult& result) override { results.push_back(result); }
    std::vector<BackupRecordResult> results;
};

}  // namespace

int RunBackup(const Args& args) {
    const char* usage = "backup CARD_ROOT BACKUP_PATH [--drive X] [--type N] [--move] [--json]";
    auto parsed = ParseCommand(args, {"--drive", "--type"}, {"--move", "--json"}, 2, usage);
    if (!parsed) {
        return 1;
    }
    const fs::path root = parsed->positional[0];
    if (!IsFolder(root)) {
        return Fail(root.string() + ": no such card folder");
    }
    auto drive = DriveOption(*parsed, root);
    auto devType = TypeOption(*parsed, root);
    if (!drive || !devType) {
        return 1;
    }
    if (parsed->positional[1].empty()) {
        return Fail("BACKUP_PATH is empty");
    }
    RecordStore store;
    const fs::path callLog = root / "CallLog.dat";
    if (!LoadCardInline(store, callLog, *drive, *devType)) {
        return Fail(callLog.string() + ": cannot read the card's call log");
    }

    BackupRunSettings settings;
    settings.backupPath = AsBackupPath(parsed->positional[1]);
    settings.devType = *devType;
    settings.move = parsed->Has("--move");
    settings.cardLogPath = callLog;
    settings.cardFiles = BindDriveToFolder(*drive, root);
    settings.backupRecords = &store.backupRecords;
    store.SetBackupPath(settings.backupPath);

    ResultCollector collector;
    CardRecordsSource source(store.cardRecords);
    BackupRunSummary summary = orvix::RunBackup(settings, source, nullptr, &collector);
    if (summary.end == BackupRunEnd::kNoBackupPath) {
        return Fail(parsed->positional[1] + ": not a usable backup folder");
    }

    for (const auto& r : collector.results) {
        if (!r.Appended()) {
            std::cerr << "orvix-cli: " << r.cardPath
                      << ": not appended: " << BackupOutcomeText(r.outcome) << '\n';
        }
    }
    if (parsed->Has("--json")) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("results").BeginArray();
        for (const auto& r : collector.results) {
            json.BeginObject()
                .Field("cardPath", r.cardPath)
                .Field("destination", r.destination)
                .Field("appended", r.Appended())
                .EndObject();
        }
        json.EndArray().Field("callLogDeleted", summary.callLogDeleted).EndObject();
    } else {
        for (const auto& r : collector.results) {
            std::cout << (r.Appended() ? "appended  " : "skipped   ") << r.cardPath;
            if (!r.destination.empty()) {
                std::cout << " -> " << r.destination;
            }
            std::cout << '\n';
        }
        std::cout << summary.appended << " appended, " << summary.alreadyInStore
                  << " already in the store, " << summary.failed << " failed"
                  << (summary.callLogDeleted ? "; the card's call log was deleted" : "") << '\n';
    }
    return summary.failed > 0 ? kPartWay : 0;
}

int RunImport(const Args& args) {
    auto parsed = ParseCommand(args, {}, {"--json"}, 1, "import FOLDER [--json]");
    if (!parsed) {
        return 1;
    }
    const std::string folder = parsed->positional[0];
    if (!IsFolder(folder)) {
        return Fail(folder + ": no such folder");
    }
    // The folder picker hands the program absolute paths; records keep them.
    std::error_code ec;
    const std::string absolute = fs::absolute(folder, ec).string();
    RecordStore store;
    ImportSummary summary = ImportRecordings(store, absolute);
    if (!summary.scanComplete) {
        std::cerr << "orvix-cli: " << folder << ": a folder below it could not be listed\n";
    }
    if (parsed->Has("--json")) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("records").BeginArray();
        for (const auto& record : store.importedRecords) {
            WriteRecordJson(json, *record, kImportedRecordDeviceType);
        }
        json.EndArray().EndObject();
    } else {
        for (const auto& record : store.importedRecords) {
            std::cout << RecordLine(*record, kImportedRecordDeviceType) << '\n';
        }
        std::cout << summary.added << " records from " << summary.files << " files\n";
    }

    return summary.scanComplete ? 0 : kPartWay;
}

int RunRepair(const Args& args) {
    auto parsed =
        ParseCommand(args, {"--drive"}, {"--json"}, 1, "repair CARD_ROOT [--drive X] [--json]");
    if (!parsed) {
        return 1;
    }
    const fs::path root = parsed->positional[0];
    if (!IsFolder(root)) {
        return Fail(root.string() + ": no such card folder");
    }
    auto drive = DriveOption(*parsed, root);
    if (!drive) {
        return 1;
    }
    RepairSummary summary = RepairCallLog(root, *drive);
    if (summary.copyFailed) {
        std::cerr << "orvix-cli: " << (root / "CallLog_BK.dat").string()
                  << ": the copy of the call log could not be written; nothing was changed\n";
    } else if (!summary.scanComplete) {
        std::cerr << "orvix-cli: " << root.string() << ": a folder could not be listed\n";
    }
    if (parsed->Has("--json")) {
        JsonWriter json(std::cout);
        json.BeginObject().Field("added", summary.added).Key("copy");
        if (summary.copyPath) {
            json.String(*summary.copyPath);
        } else {
            json.Null();
        }
        json.EndObject();
    } else {
        std::cout << "added " << summary.added << '\n';
        if (summary.copyPath) {
            std::cout << "copy " << *summary.copyPath << '\n';
        }
    }
    return summary.copyFailed || !summary.scanComplete ? kPartWay : 0;
}

}  // namespace orvix::cli
