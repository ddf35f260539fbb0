// list and backups: the card loader and the backup loader of the desktop program, run on the
// calling thread, printing the records they keep. backups --check lists the calls the store holds
// more than once and --merge-duplicates merges them (StoreDuplicates.h). list --contacts names the
// card's callers from an address book as the program does, comparing numbers the way CountryCode in
// the settings (or
// --country-code) asks; list --grep keeps the records the program's filter box would show for the
// same words.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/backup/StoreDuplicates.h"
#include "core/export/ContactFiles.h"
#include "core/platform/File.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/DrivePaths.h"
#include "core/store/PhoneNumberKey.h"
#include "core/store/RecordMatcher.h"
#include "core/store/RecordStore.h"
#include "core/store/RecordingLocation.h"

namespace orvix::cli {

namespace {

// Keeps the records that an empty matcher or the search words accept, then hands the kept pointers
// to the shared printer. The search text joins the record with its start text and remark converted
// to UTF-16, so --grep can match the printed date and the remark. The remark is read again when
// the record is printed.
void PrintRecords(const RecordList& records, int devType, bool json, const PathResolver& resolve,
                  const RecordMatcher& matcher = {}) {
    std::vector<const CallRecord*> shown;
    shown.reserve(records.Count());
    for (const auto& record : records) {
        if (matcher.Empty() || matcher.Matches(MakeRecordSearchText(
                                   *record, Utf8ToUtf16(StartText(*record)),
                                   Utf8ToUtf16(RemarkText(*record, devType, resolve))))) {
            // Only raw pointers are kept; the list still owns the records while they are printed.
            shown.push_back(record.get());
        }
    }
    cli::PrintRecords(std::cout, shown, devType, json, resolve);
}

// countryCodeGiven holds the --country-code text as typed. countryCode is filled from it by the
// check that AddList installs.
struct ListArgs {
    RecordSourceArgs source;
    std::optional<std::string> contacts;
    std::optional<std::string> countryCodeGiven;
    int countryCode = 0;  // checked value of --country-code
    std::string grep;
    bool json = false;
};

// The calling code of the recorder's line for comparing numbers: the option, else the setting.
// 0, or 2 when the setting is unusable and numbers are compared exactly.
int SetCountryCode(const ListArgs& args, ContactList& contacts) {
    // The option was already validated when the arguments were checked, so the result of
    // SetCountryCode is not looked at here.
    if (args.countryCodeGiven) {
        contacts.SetCountryCode(args.countryCode);
        return 0;
    }
    const std::optional<int> setting = GetCountryCodeSetting();
    // A missing setting and one that SetCountryCode refuses both lead to the warning below. The
    // run goes on, and only the exit status shows it.
    if (setting && contacts.SetCountryCode(*setting)) {
        return 0;
    }
    std::cerr << "orvix-cli: CountryCode in the settings is not a country calling code: \""
              << GetSettingString("CountryCode") << "\"; numbers are compared exactly\n";
    return 2;
}

// The address book's contacts into the store, before the card is read. 0, 1 when the address
// book cannot be used at all, 2 when some of its files could not be read.
int LoadContacts(const std::string& source, RecordStore& store) {
    // Each contact read is appended to the store as it arrives, so a source that fails partway
    // leaves some contacts behind until the clear below.
    const ContactFilesRead read = ReadContactFiles(source, [&store](const OutlookContact& contact) {
        store.outlookContacts.push_back(contact);
        return true;
    });
    // Each problem is reported on stderr whether or not the source as a whole could be read.
    for (const ContactFileProblem& problem : read.problems) {
        std::cerr << "orvix-cli: " << problem.path << ": " << problem.why << '\n';
    }
    if (!read.sourceRead) {
        // A source that could not be read at all leaves no contacts, not even those appended
        // before it failed.
        store.outlookContacts.clear();
        return 1;
    }
    return read.problems.empty() ? 0 : 2;
}

int RunList(const ListArgs& args) {
    RecordStore store;
    int status = 0;
    // The country code is set on the contact list first, then the contacts are loaded. Both happen
    // before LoadRecordSource, so the card read sees them.
    if (args.contacts) {
        status = SetCountryCode(args, store.outlookContacts);
        const int loaded = LoadContacts(*args.contacts, store);
        if (loaded == 1) {
            return 1;
        }
        // The worse of the two warnings wins: a rejected setting (2) with a clean address book (0)
        // gives 2. A status of 1 has already returned.
        status = std::max(status, loaded);
    }
    auto resolve = LoadRecordSource(store, args.source);
    if (!resolve) {
        return 1;
    }
    PrintRecords(SourceRecords(store, args.source), args.source.type.value, args.json, *resolve,
                 RecordMatcher::FromUtf8(args.grep));
    return status;
}

struct BackupsArgs {
    RecordSourceArgs source;
    bool json = false;
    bool check = false;
    bool merge = false;
};

// Exit statuses from the backups footer: 2 when a run went only part way, 4 when --check found
// calls stored more than once.
constexpr int kExitPartWay = 2;
constexpr int kExitDuplicatesFound = 4;

void WaitingForStore(const std::string& backupPath) {
    // Passed as the waiting callback of the scan and the merge, which wait while another run
    // writes the store. It only tells the user why nothing is happening.
    std::cerr << "orvix-cli: " << backupPath << ": another run is writing here; waiting for it\n";
}

int NoStore(const BackupsArgs& args) {
    // Names the folder with the text in backups.given rather than the backups.path the scan used.
    return Fail(args.source.backups.given + ": no backup store of device type " +
                std::to_string(args.source.type.value) + " can be opened there");
}

int RunCheck(const BackupsArgs& args) {
    const std::string& path = args.source.backups.path;
    const DuplicateScan scan =
        FindStoreDuplicates(path, args.source.type.value, [&path] { WaitingForStore(path); });
    if (!scan.storeFound) {
        return NoStore(args);
    }
    // Unreadable month logs are reported and not checked; the duplicates found in the other logs
    // are still listed.
    for (const std::string& log : scan.unreadableLogs) {
        std::cerr << "orvix-cli: " << log << ": cannot be read; not checked\n";
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("duplicates").BeginArray();
        for (const StoredDuplicate& call : scan.calls) {
            json.BeginObject()
                .Field("month", call.month)
                .Field("recording", call.key)
                .Key("kept")
                .BeginObject()
                .Field("index", static_cast<int64_t>(call.kept))
                .Field("file", call.keptFile)
                .EndObject()
                .Key("duplicates")
                .BeginArray();
            // duplicates and files are parallel: files[i] is the file of record duplicates[i].
            for (size_t i = 0; i < call.duplicates.size(); ++i) {
                json.BeginObject()
                    .Field("index", static_cast<int64_t>(call.duplicates[i]))
                    .Field("file", call.files[i])
                    .EndObject();
            }
            json.EndArray().EndObject();
        }
        json.EndArray().Key("unreadable").BeginArray();
        for (const std::string& log : scan.unreadableLogs) {
            json.String(log);
        }
        json.EndArray().EndObject();
    } else {
        for (const StoredDuplicate& call : scan.calls) {
            std::cout << call.month << "  " << call.key << ": kept " << call.kept << " ("
                      << call.keptFile << ")";
            for (size_t i = 0; i < call.duplicates.size(); ++i) {
                // The first duplicate follows "; duplicates" and the rest follow commas. A call
                // with two extra records prints as "kept K (F); duplicates A (FA), B (FB)".
                std::cout << (i == 0 ? "; duplicates " : ", ") << call.duplicates[i] << " ("
                          << call.files[i] << ")";
            }
            std::cout << '\n';
        }
        std::cout << scan.calls.size() << " calls stored more than once\n";
    }
    // Found duplicates take precedence over unreadable logs: a scan with both exits 4, not 2.
    if (!scan.calls.empty()) {
        return kExitDuplicatesFound;
    }
    return scan.unreadableLogs.empty() ? 0 : kExitPartWay;
}

int RunMerge(const BackupsArgs& args) {
    const std::string& path = args.source.backups.path;
    const MergeSummary merged =
        MergeStoreDuplicates(path, args.source.type.value, [&path] { WaitingForStore(path); });
    if (!merged.storeFound) {
        return NoStore(args);
    }
    // Differing copies and failures go to stderr in both output modes, before the summary is
    // printed.
    for (const std::string& file : merged.differing) {
        std::cerr << "orvix-cli: " << file << ": differs from the copy kept; left as it is\n";
    }
    for (const std::string& failure : merged.failures) {
        std::cerr << "orvix-cli: " << failure << '\n';
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject()
            .Field("recordsFlagged", static_cast<int64_t>(merged.recordsFlagged))
            .Field("filesRemoved", static_cast<int64_t>(merged.filesRemoved))
            .Key("differing")
            .BeginArray();
        for (const std::string& file : merged.differing) {
            json.String(file);
        }
        json.EndArray().Key("failures").BeginArray();
        for (const std::string& failure : merged.failures) {
            json.String(failure);
        }
        json.EndArray().EndObject();
    } else {
        std::cout << merged.recordsFlagged << " duplicate records flagged deleted, "
                  << merged.filesRemoved << " files removed, " << merged.differing.size()
                  << " differing copies kept\n";
    }
    // Any result that Done does not count as finished gives exit status 2.
    return merged.Done() ? 0 : kExitPartWay;
}

int RunBackups(const BackupsArgs& args) {
    // --check is tried before --merge-duplicates. The options exclude each other, so at most one
    // of them is set.
    if (args.check) {
        return RunCheck(args);
    }
    if (args.merge) {
        return RunMerge(args);
    }
    RecordStore store;
    std::vector<UnreadableLog> unreadable;
    // For a plain listing, logs that cannot be read are collected rather than stopping the load.
    // Each one is reported and sets status 2, while the readable records are still printed.
    auto resolve = LoadRecordSource(store, args.source, &unreadable);
    if (!resolve) {
        return 1;
    }
    int status = 0;
    for (const UnreadableLog& file : unreadable) {
        std::cerr << "orvix-cli: " << file.path << ": " << file.why << '\n';
        status = 2;
    }
    PrintRecords(SourceRecords(store, args.source), args.source.type.value, args.json, *resolve);
    return status;
}

}  // namespace

void AddList(CommandLine& cli) {
    auto [command, args] = cli.Add("list", "Print the records of a card's call log", RunList,
                                   kExitBadArgumentsOfFirstCommands);
    AddCardRoot(command, args.source.card);
    AddCardDeviceType(command, args.source.type, args.source.card);
    command.options
        ->add_option("--contacts", args.contacts,
                     "Name callers from a vCard or Outlook CSV file, or a folder of them")
        ->type_name("FILE");
    command.options
        ->add_option("--country-code", args.countryCodeGiven,
                     "Calling code of the recorder's line (86, 44...) to match numbers written "
                     "in other forms; empty: exact (default: CountryCode setting)")
        ->type_name("CODE");
    // Runs after parsing and turns the raw --country-code text into countryCode. A code of 0
    // passes as it is. Any other code must have a key table from PhoneNumberKeys, or a
    // BadArguments is thrown. Without the option, nothing is checked or set.
    command.checks.push_back([&list = args] {
        if (!list.countryCodeGiven) {
            return;
        }
        const std::optional<int> code = CountryCodeFromText(*list.countryCodeGiven);
        if (!code || (*code != 0 && !PhoneNumberKeys::ForCallingCode(*code))) {
            throw BadArguments("--country-code: not a country calling code: " +
                               *list.countryCodeGiven);
        }
        list.countryCode = *code;
    });
    command.options
        ->add_option("--grep", args.grep,
                     "Only records where every word is found in the number (digits without "
                     "spaces, dashes or a leading + or 00), name, remark or start")
        ->type_name("WORDS");
    AddJson(command, args.json);
}

void AddBackups(CommandLine& cli) {
    auto [command, args] = cli.Add("backups", "Print the records of a backup folder", RunBackups,
                                   kExitBadArgumentsOfFirstCommands);
    // Marks the shared source arguments as a backup folder rather than a card; no card root option
    // is added to this command.
    args.source.fromBackups = true;
    AddDeviceType(command, args.source.type);
    AddBackupFolder(command, args.source.backups);
    AddJson(command, args.json);
    CLI::Option* check = command.options->add_flag(
        "--check", args.check,
        "List the calls stored more than once (a recording named by more than one record)");
    command.options
        ->add_flag("--merge-duplicates", args.merge,
                   "Keep one record and one copy of each call stored more than once")
        ->excludes(check);
    command.options->footer(
        "A call with a recording is its recording: records naming the same one are one call.\n"
        "Calls without a recording cannot be told from look-alikes and are never merged.\n"
        "--merge-duplicates flags the extra records deleted, then removes their files where they\n"
        "hold the kept copy's bytes; a copy that differs stays with its record. It waits while a\n"
        "backup writes the store; run again after an interruption, it finishes the job.\n"
        "Exit status: 0 done (--check: no duplicates), 1 the folder or its store cannot be used,\n"
        "2 a month log could not be read or written, or (--merge-duplicates) differing copies\n"
        "were kept, 3 out of memory, 4 (--check) calls stored more than once were found.");
}

}  // namespace orvix::cli
