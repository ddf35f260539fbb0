// backup, import and repair: the backup run, the import and the card call-log repair of the
// desktop program, run on the calling thread.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/backup/BackupRun.h"
#include "core/backup/ImportRun.h"
#include "core/backup/RepairRun.h"
#include "core/platform/FileFingerprint.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

namespace fs = std::filesystem;

// Exit status for a run that did some of its work but not all.
constexpr int kPartWay = 2;

// Listener handed to RunBackup. It reports lock waits on stderr at once and keeps each finished
// record's result, in order, for the printing that follows the run.
class ResultCollector : public BackupRunListener {
public:
    void WaitingForLock(const std::string& folder) override {
        std::cerr << "orvix-cli: " << folder << ": another run is writing here; waiting for it\n";
    }
    void RecordFinished(const BackupRecordResult& result) override { results.push_back(result); }
    std::vector<BackupRecordResult> results;
};

// The order of the tests decides the word. A kept card file wins over everything, and a removed
// one wins over "appended". So a record that was appended and then moved prints "moved".
const char* ResultWord(const BackupRecordResult& r) {
    if (r.cardFileKept) {
        return "copied, not moved";
    }
    if (r.cardFileRemoved) {
        return "moved";
    }
    if (r.Appended()) {
        return "appended";
    }
    if (r.Skipped()) {
        return "deleted, skipped";
    }
    return r.ReachedStore() ? "in store" : "failed";
}

struct BackupArgs {
    CardRootArgs card;
    BackupFolderArgs backupPath;
    DeviceTypeArgs type;
    bool move = false;
    bool json = false;
};

struct ImportArgs {
    std::string folder;
    bool json = false;
};

struct RepairArgs {
    CardRootArgs card;
    bool json = false;
};

// Loads the card's records on this thread, runs the backup, and reports per-record problems on
// stderr. It prints the results as JSON or text and exits 0 when AllDone, 2 otherwise. Exit 1
// covers an unreadable call log or an unusable backup folder.
int RunBackup(const BackupArgs& args) {
    const fs::path& root = args.card.root;
    const int devType = args.type.value;
    RecordStore store;
    const fs::path callLog = root / "CallLog.dat";
    // Taken before the records are read: a call log that changes after this is never deleted.
    // Only a move deletes the call log, so only a move reads it twice.
    const auto asRead = args.move ? FingerprintOf(callLog) : std::nullopt;
    // A move without a fingerprint fails up front, because the run could not later tell whether
    // the log changed. Any mode fails when the loader cannot read the log.
    if ((args.move && !asRead) || !LoadCardInline(store, callLog, args.card.drive, devType)) {
        return Fail(callLog.string() + ": cannot read the card's call log");
    }

    BackupRunSettings settings;
    settings.backupPath = args.backupPath.path;
    settings.devType = devType;
    settings.move = args.move;
    settings.cardLogPath = callLog;
    settings.cardLogAsRead = asRead;
    // Ties the card's drive letter to the folder given as its root, so paths recorded with that
    // letter resolve under `root`.
    settings.cardFiles = BindDriveToFolder(args.card.drive, root);
    // The run writes into the store's own backup record list; `store` lives until this function
    // returns.
    settings.backupRecords = &store.backupRecords;
    store.SetBackupPath(settings.backupPath);

    ResultCollector collector;
    CardRecordsSource source(store.cardRecords);
    BackupRunSummary summary = orvix::RunBackup(settings, source, nullptr, &collector);
    // Only these two ends abort with exit 1; every other end is reported through the results and
    // the summary.
    if (summary.end == BackupRunEnd::kNoBackupPath ||
        summary.end == BackupRunEnd::kStoreUnavailable) {
        return Fail(args.backupPath.given + ": not a usable backup folder");
    }

    // Reports on stderr each card file that was kept after copying, and each record that neither
    // reached the store nor was skipped as deleted.
    for (const auto& r : collector.results) {
        if (r.cardFileKept) {
            std::cerr << "orvix-cli: " << r.cardPath
                      << ": copied, but could not be removed from the card\n";
        } else if (!r.ReachedStore() && !r.Skipped()) {
            std::cerr << "orvix-cli: " << r.cardPath
                      << ": not appended: " << BackupOutcomeText(r.outcome) << '\n';
        }
    }
    if (summary.flushFailed) {
        std::cerr << "orvix-cli: the backup store could not be flushed to the disk\n";
    }
    if (summary.callLogChanged) {
        std::cerr << "orvix-cli: " << callLog.string()
                  << ": changed while the backup ran; it was kept\n";
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("results").BeginArray();
        for (const auto& r : collector.results) {
            json.BeginObject()
                .Field("cardPath", r.cardPath)
                .Field("destination", r.destination)
                .Field("appended", r.Appended())
                .Field("inStore", r.ReachedStore())
                .Field("moved", r.cardFileRemoved)
                .Field("outcome", BackupOutcomeText(r.outcome))
                .EndObject();
        }
        // Totals follow the per-record array. "flushed" is the inverse of flushFailed.
        json.EndArray()
            .Field("appended", static_cast<int64_t>(summary.appended))
            .Field("alreadyInStore", static_cast<int64_t>(summary.alreadyInStore))
            .Field("failed", static_cast<int64_t>(summary.failed))
            .Field("notMoved", static_cast<int64_t>(summary.notMoved))
            .Field("flushed", !summary.flushFailed)
            .Field("callLogDeleted", summary.callLogDeleted)
            .Field("callLogChanged", summary.callLogChanged);
        // "deleted" appears only when some deleted records were skipped.
        if (summary.deleted > 0) {
            json.Field("deleted", static_cast<int64_t>(summary.deleted));
        }
        json.EndObject();
    } else {
        for (const auto& r : collector.results) {
            std::cout << ResultWord(r) << "  " << r.cardPath;
            if (!r.destination.empty()) {
                std::cout << " -> " << r.destination;
            }
            std::cout << '\n';
        }
        std::cout << summary.appended << " appended, " << summary.alreadyInStore
                  << " already in the store, " << summary.failed << " failed";
        // The not-moved count is printed only for a move, the one case where it can mean anything.
        if (args.move) {
            std::cout << ", " << summary.notMoved << " copied but not moved";
        }
        if (summary.deleted > 0) {
            std::cout << ", " << summary.deleted << " deleted records skipped";
        }
        std::cout << (summary.callLogDeleted ? "; the card's call log was deleted" : "") << '\n';
    }
    return summary.AllDone() ? 0 : kPartWay;
}

// Lists a folder's recordings as records without keeping them anywhere. It exits 2 when some
// subfolder could not be listed, though the records found are still printed.
int RunImport(const ImportArgs& args) {
    const std::string& folder = args.folder;
    // The folder picker hands the program absolute paths; records keep them.
    std::error_code ec;
    // The records carry this absolute form of the folder, not the form given on the command line.
    const std::string absolute = fs::absolute(folder, ec).string();
    RecordStore store;
    ImportSummary summary = ImportRecordings(store, absolute);
    if (!summary.scanComplete) {
        std::cerr << "orvix-cli: " << folder << ": a folder below it could not be listed\n";
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("records").BeginArray();
        for (const auto& record : store.importedRecords) {
            // Imported records are printed with kImportedRecordDeviceType, not a card's type.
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

// Tells the user why the command seems to hang: another run holds the card.
class RepairWaitNotice : public RepairListener {
public:
    // Holds only a reference. RunRepair keeps the notice and the path it refers to in the same
    // scope.
    explicit RepairWaitNotice(const fs::path& root) : root_(root) {}
    void WaitingForCard() override {
        std::cerr << "orvix-cli: " << root_.string()
                  << ": waiting for another run on this card to finish\n";
    }

private:
    const fs::path& root_;
};

// Why the repair did not do everything; empty when it did.
std::string RepairProblem(const RepairSummary& summary, const fs::path& root) {
    if (!summary.cardFound) {
        return root.string() + ": not a folder";
    }
    if (summary.refusal == RepairRefusal::kNoLock) {
        return root.string() + ": " + RepairRefusalText(summary.refusal) + "; nothing was changed";
    }
    if (summary.refusal != RepairRefusal::kNone) {
        return (root / "CallLog.dat").string() + ": " + RepairRefusalText(summary.refusal) +
               "; nothing was changed";
    }
    if (summary.copyFailed) {
        return (root / "CallLog_BK.dat").string() +
               ": the copy of the call log could not be written; nothing was changed";
    }
    if (summary.writeFailed) {
        return (root / "CallLog.dat").string() + ": not every record could be written to the card";
    }
    if (!summary.scanComplete) {
        // At least 1, so an incomplete scan with an empty unscanned list still reads "1 folder";
        // three entries read "3 folders".
        const size_t count = std::max<size_t>(summary.unscanned.size(), 1);
        return root.string() + ": " + std::to_string(count) +
               (count == 1 ? " folder" : " folders") +
               " could not be listed; recordings in them have no record";
    }
    return {};
}

// Why a folder could not be listed ("Too many open files").
std::string UnlistedWhy(const UnlistedFolder& folder) {
    // The stored error is read as an errno value of the generic category.
    return std::generic_category().message(folder.error);
}

// Runs the repair with a wait notice, prints the problem and each unscanned folder on stderr, and
// prints the results as JSON or text. It exits 0 when Done, 1 when nothing was touched, 2
// otherwise.
int RunRepair(const RepairArgs& args) {
    const fs::path& root = args.card.root;
    RepairWaitNotice notice(root);
    RepairSummary summary = RepairCallLog(root, &notice);
    const std::string problem = RepairProblem(summary, root);
    if (!problem.empty()) {
        std::cerr << "orvix-cli: " << problem << '\n';
    }
    for (const UnlistedFolder& folder : summary.unscanned) {
        std::cerr << "orvix-cli: " << folder.path << ": not scanned: " << UnlistedWhy(folder)
                  << '\n';
    }
    if (args.json) {
        JsonWriter json(std::cout);
        // "copy" is always present, as null when no copy of the call log was made.
        json.BeginObject().Field("added", summary.added).Key("copy");
        if (summary.copyPath) {
            json.String(*summary.copyPath);
        } else {
            json.Null();
        }
        // "unscanned" and "error" appear only when they have content.
        if (!summary.unscanned.empty()) {
            json.Key("unscanned").BeginArray();
            for (const UnlistedFolder& folder : summary.unscanned) {
                json.BeginObject()
                    .Field("folder", folder.path)
                    .Field("error", UnlistedWhy(folder))
                    .EndObject();
            }
            json.EndArray();
        }
        if (!problem.empty()) {
            json.Field("error", problem);
        }
        json.EndObject();
    } else {
        std::cout << "added " << summary.added << '\n';
        if (summary.copyPath) {
            std::cout << "copy " << *summary.copyPath << '\n';
        }
    }
    if (summary.Done()) {
        return 0;
    }
    // Nothing was touched when the card or its log could not be used.
    return !summary.cardFound || summary.refusal != RepairRefusal::kNone ? 1 : kPartWay;
}

}  // namespace

void AddBackup(CommandLine& cli) {
    auto [command, args] =
        cli.Add("backup", "Copy the card's recordings into the backup folder and log them",
                RunBackup, kExitBadArgumentsOfFirstCommands);
    AddCardRoot(command, args.card);
    // Takes the card arguments too, since the default type comes from the card.
    AddCardDeviceType(command, args.type, args.card);
    AddBackupDestination(command, args.backupPath);
    // The flag carries the move setting, which the run also uses as its cue to fingerprint and
    // possibly delete the call log.
    command.options->add_flag("--move", args.move,
                              "Move the recordings; delete the call log once all are backed up");
    AddJson(command, args.json);
}

void AddImport(CommandLine& cli) {
    auto [command, args] =
        cli.Add("import", "Print the records made from the recordings in a folder", RunImport,
                kExitBadArgumentsOfFirstCommands);
    AddPositional(command, "FOLDER", args.folder, "The folder searched for recordings")->required();
    // The folder is checked by CheckFolder after parsing; the check reads args.folder by
    // reference.
    command.checks.push_back([&folder = args.folder] { CheckFolder(folder); });
    AddJson(command, args.json);
}

void AddRepair(CommandLine& cli) {
    auto [command, args] =
        cli.Add("repair", "Add records for the card's recordings that its call log lacks",
                RunRepair, kExitBadArgumentsOfFirstCommands);
    AddCardRoot(command, args.card);
    AddJson(command, args.json);
    // The footer's exit statuses match RunRepair's returns: 0 for Done, 1 for no card or a
    // refusal, 2 for anything else.
    command.options->footer(
        "One run writes a card at a time: a repair waits while another run holds the card.\n"
        "Exit status: 0 done and flushed to the card, 1 the card or its CallLog.dat cannot be\n"
        "used (a link, not a regular file, too large): nothing was changed, 2 not all done (a\n"
        "folder of the card that could not be listed is named on stderr and in the JSON's\n"
        "\"unscanned\"; recordings in it have no record), 3 out of memory.");
}

}  // namespace orvix::cli
