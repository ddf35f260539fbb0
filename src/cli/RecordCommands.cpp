// mark and delete: the record view's mark and delete commands on one record of a card or of a
// backup month, named by the index that list and backups print.
#include "core/store/RecordCommands.h"

#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/store/AutomationDate.h"
#include "core/store/BackupLocation.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

// index is -1 until --index is given, and month stays 0 for card records.
struct RecordArgs {
    RecordSourceArgs source;
    int index = -1;
    std::optional<std::string> monthGiven;
    bool off = false;  // mark only
    bool json = false;
    int month = 0;  // YYYYMM, after the check (backups only)
};

// Accepts exactly six digits whose last two form a calendar month. For example, 201105 returns
// 201105, while 201113 or 2011-5 throws BadArguments. Day 1 is passed only to test the month.
int MonthArgument(const std::string& given) {
    const bool digits =
        given.size() == 6 && given.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !IsCalendarDate(std::stoi(given.substr(0, 4)), std::stoi(given.substr(4)), 1)) {
        throw BadArguments("--month takes YYYYMM, not \"" + given + "\"");
    }
    return std::stoi(given);
}

// The month file a backup record is written back to: the month of its start.
int MonthOf(const CallRecord& record) {
    // For example, a record starting 2011-05-18 gives 2011*100+5 = 201105, the form --month takes.
    return record.startTime.year * 100 + record.startTime.month;
}

// Returns the first record of the current list that has the index and whose valid field and first
// raw byte are 1. With --backups, only a record starting in the given month matches.
CallRecord* FindRecord(RecordStore& store, const RecordArgs& args) {
    for (auto& record : store.CurrentRecordList()) {
        if (record->index == args.index && record->valid == 1 && record->rawRecord[0] == 1 &&
            (!args.source.fromBackups || MonthOf(*record) == args.month)) {
            return record.get();
        }
    }
    return nullptr;
}

// Used in the not-found message, for example "in the backups of 201105".
std::string Where(const RecordArgs& args) {
    return args.source.fromBackups ? "in the backups of " + std::to_string(args.month)
                                   : "on the card";
}

// Exit 2 for an index that names no record, 1 when its month file could not be read.
int NotFound(const RecordArgs& args, const std::vector<UnreadableLog>& unreadable) {
    // An unreadable log is matched by the end of its path, for example 201105 followed by
    // kBackupLogSuffix. Exit 1 then says why that month could not be read, instead of claiming an
    // unknown index.
    const std::string monthFile = std::to_string(args.month) + kBackupLogSuffix;
    for (const UnreadableLog& log : unreadable) {
        const std::string& file = log.path;
        if (file.size() >= monthFile.size() &&
            file.compare(file.size() - monthFile.size(), monthFile.size(), monthFile) == 0) {
            return Fail(file + ": " + log.why);
        }
    }
    std::cerr << "orvix-cli: no record with index " << args.index << ' ' << Where(args) << '\n';
    return kExitBadArguments;
}

// The file the command writes the record to.
std::string LogFileOf(const RecordStore& store, const RecordArgs& args) {
    // Card records are written to CallLog.dat at the card root, and backup records to the month's
    // file under the store's backup path.
    if (!args.source.fromBackups) {
        return (args.source.card.root / "CallLog.dat").string();
    }
    const std::string stored =
        BackupLogPathForMonth(store.BackupPath(), args.source.type.value, args.month);
    // When NativePathOf gives no native path, the stored path is shown as is.
    return store.NativePathOf(stored).value_or(stored);
}

// "record 3 of 201105 (2011-05-18T09:30:15, 0123456789)"
std::string Describe(const RecordArgs& args, const CallRecord& record) {
    std::string text = "record " + std::to_string(args.index);
    if (args.source.fromBackups) {
        text += " of " + std::to_string(args.month);
    }
    return text + " (" + StartText(record) + ", " + FieldUtf8(record.number) + ")";
}

// Mark and delete both use this for a busy call log, naming the file that LogFileOf gives.
std::string BusyText(const RecordStore& store, const RecordArgs& args) {
    return "another run is writing " + LogFileOf(store, args) +
           "; nothing was changed (try again once it has finished)";
}

// A command's outcome for one record: on stdout what was done, or on stderr why it was not; with
// --json also a JSON object on stdout either way. The exit status follows `error`.
struct Outcome {
    std::string done;   // text for stdout
    std::string error;  // empty when done
};

// The fields callback adds the command's own JSON members after ok, index and month, and before
// error and record. The record is written from the reference passed in, so delete passes its copy
// taken before deleting. Returns 0 when error is empty, otherwise kExitNotDone.
int ReportRecordResult(const RecordArgs& args, const CallRecord& record, const std::string& remark,
                       const Outcome& outcome, const std::function<void(JsonWriter&)>& fields) {
    const std::string description = Describe(args, record);
    if (!outcome.error.empty()) {
        std::cerr << "orvix-cli: " << description << ": " << outcome.error << '\n';
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Field("ok", outcome.error.empty()).Field("index", args.index);
        if (args.source.fromBackups) {
            json.Field("month", args.month);
        }
        fields(json);
        if (!outcome.error.empty()) {
            json.Field("error", outcome.error);
        }
        json.Key("record");
        WriteRecordJson(json, record, args.source.type.value, remark);
        json.EndObject();
    } else if (outcome.error.empty()) {
        std::cout << description << ": " << outcome.done << '\n';
    }
    return outcome.error.empty() ? 0 : kExitNotDone;
}

int RunMark(const RecordArgs& args) {
    RecordStore store;
    std::vector<UnreadableLog> unreadable;
    auto resolve = LoadRecordSource(store, args.source, &unreadable);
    if (!resolve) {
        return 1;
    }
    // The lookup comes first, so an unknown index or an unreadable month file is reported before
    // anything is written.
    CallRecord* record = FindRecord(store, args);
    if (record == nullptr) {
        return NotFound(args, unreadable);
    }
    const MarkResult result = SetMark(store, *record, !args.off);
    // When SetMark no longer finds the record, the case is reported as an unknown index with exit
    // 2. The unreadable list is passed empty so it cannot turn into exit 1.
    if (!result.found) {
        return NotFound(args, {});
    }
    Outcome outcome;
    // The done text follows the mark SetMark reports. It is set even when the write fails, but
    // then only the error is printed.
    outcome.done = result.marked ? "marked" : "unmarked";
    // busy is checked before written, so a busy log shows the busy text rather than a write
    // failure.
    if (result.busy) {
        outcome.error = BusyText(store, args);
    } else if (!result.written) {
        outcome.error = "the mark could not be written to " + LogFileOf(store, args);
    }
    return ReportRecordResult(
        args, *record, RemarkText(*record, args.source.type.value, *resolve), outcome,
        [&result](JsonWriter& json) {
            json.Field("marked", result.marked ? 1 : 0).Field("written", result.written);
        });
}

// Outcomes that changed nothing report the recording as untouched. Otherwise it reads removed or
// missing, or kept when removal failed.
const char* RecordingText(const RecordDeletion& deletion) {
    if (deletion.outcome == DeleteOutcome::kSkippedMarked ||
        deletion.outcome == DeleteOutcome::kBusy ||
        deletion.outcome == DeleteOutcome::kLogNotWritten) {
        return "untouched";
    }
    switch (deletion.recording) {
        case RemoveResult::kRemoved:
            return "removed";
        case RemoveResult::kMissing:
            return "missing";
        case RemoveResult::kFailed:
            break;
    }
    return "kept";
}

Outcome DeleteOutcomeText(const RecordDeletion& deletion, const std::string& logFile,
                          const std::string& busy) {
    Outcome outcome;
    switch (deletion.outcome) {
        case DeleteOutcome::kBusy:
            outcome.error = busy;
            break;
        case DeleteOutcome::kSkippedMarked:
            outcome.error =
                "it is marked, and a marked record is never deleted (mark --off "
                "clears the mark); nothing was changed";
            break;
        case DeleteOutcome::kRecordingKept:
            // The wording depends on deletion.logWritten.
            outcome.error = "its recording " + deletion.filePath + " could not be removed; " +
                            (deletion.logWritten ? "the record stays deleted in " + logFile +
                                                       ", which could not be written back"
                                                 : std::string("the record was kept"));
            break;
        case DeleteOutcome::kLogNotWritten:
            outcome.error = logFile +
                            " could not be written (or no longer holds this record where it was "
                            "read); nothing was changed";
            break;
        case DeleteOutcome::kDeleted:
            // For kDeleted, any recording result other than kRemoved is reported as having no
            // recording to remove.
            if (deletion.recording == RemoveResult::kRemoved) {
                outcome.done = "deleted; its recording " + deletion.filePath + " was removed";
            } else {
                outcome.done = "deleted; it had no recording to remove";
            }
            break;
        // RunDelete returns before calling this for kNotFound, so this text is only a fallback.
        case DeleteOutcome::kNotFound:
            outcome.error = "not a record of the list";
            break;
    }
    return outcome;
}

int RunDelete(const RecordArgs& args) {
    RecordStore store;
    std::vector<UnreadableLog> unreadable;
    auto resolve = LoadRecordSource(store, args.source, &unreadable);
    if (!resolve) {
        return 1;
    }
    CallRecord* found = FindRecord(store, args);
    if (found == nullptr) {
        return NotFound(args, unreadable);
    }
    // A deleted backup record is freed, and a note read from its recording goes with the file.
    const CallRecord before = *found;
    // The copy and the remark are taken before DeleteRecords, and everything reported afterwards
    // uses before rather than found.
    const std::string remark = RemarkText(before, args.source.type.value, *resolve);
    // DeleteRecords takes a list. A one-element array passes just this record, and the first entry
    // of the result is its outcome.
    CallRecord* const records[] = {found};
    const DeleteResult result = DeleteRecords(store, records);
    const RecordDeletion& deletion = result.records.front();
    if (deletion.outcome == DeleteOutcome::kNotFound) {
        return NotFound(args, {});
    }
    const Outcome outcome =
        DeleteOutcomeText(deletion, LogFileOf(store, args), BusyText(store, args));
    return ReportRecordResult(args, before, remark, outcome, [&deletion](JsonWriter& json) {
        json.Field("deleted", deletion.outcome == DeleteOutcome::kDeleted)
            .Field("marked", deletion.outcome == DeleteOutcome::kSkippedMarked)
            .Field("recording", RecordingText(deletion))
            .Field("logWritten", deletion.logWritten);
    });
}

// AddRecordSource must run first because it declares --backups. get_option looks that option up,
// and CLI11 throws when no option has that name.
void AddRecordSelection(Command& command, RecordArgs& args) {
    AddRecordSource(command, args.source);
    CLI::App& options = *command.options;
    options.add_option("--index", args.index, "The record's index, as list or backups prints it")
        ->type_name("N")
        ->required();
    CLI::Option* month =
        options
            .add_option("--month", args.monthGiven,
                        "With --backups: the month of the record's start, as backups prints it")
            ->type_name("YYYYMM");
    CLI::Option* backups = options.get_option("--backups");
    // The requirement runs both ways: --month is allowed only with --backups, and for these
    // commands --backups requires --month.
    month->needs(backups);
    backups->needs(month);
    // After parsing, this turns --month into YYYYMM and throws BadArguments on a bad value before
    // RunMark or RunDelete runs.
    command.checks.push_back([&target = args] {
        if (target.monthGiven) {
            target.month = MonthArgument(*target.monthGiven);
        }
    });
}

}  // namespace

void AddMark(CommandLine& cli) {
    auto [command, args] = cli.Add("mark", "Mark or unmark one record in its call log", RunMark);
    AddRecordSelection(command, args);
    // off defaults to false, so mark sets the mark unless this flag is given.
    command.options->add_flag("--off", args.off, "Clear the mark instead of setting it");
    AddJson(command, args.json);
    command.options->footer(
        "Exit status: 0 done, 1 the card's call log or the month's backup log cannot be read,\n"
        "2 a bad command line or no record with that index, 3 the mark could not be written\n"
        "(another run is writing that call log, or the file cannot be written) or out of memory.");
}

void AddDelete(CommandLine& cli) {
    auto [command, args] =
        cli.Add("delete", "Delete one record and its recording, unless it is marked", RunDelete);
    AddRecordSelection(command, args);
    AddJson(command, args.json);
    command.options->footer(
        "The record is deleted first, then its recording; a record whose recording stays is kept.\n"
        "Exit status: 0 done, 1 the card's call log or the month's backup log cannot be read,\n"
        "2 a bad command line or no record with that index, 3 not done: the record is marked,\n"
        "another run is writing its call log, its recording could not be removed, its call log\n"
        "could not be written, or memory ran out.");
}

}  // namespace orvix::cli
