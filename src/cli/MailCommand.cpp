// mail: the record view's e-mail command on records of a card, named by the indexes list prints.
// The mail goes to the user's mail client through xdg-email, as the desktop program sends it.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/RecordJson.h"
#include "core/audio/WavExportRun.h"
#include "core/export/MailJob.h"
#include "core/export/MailTempFolder.h"
#include "core/settings/Settings.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

// Nothing was handed to a mail client.
constexpr int kNotSent = 3;

// Filled by the options AddMail declares; indexes keep the order and any repeats given on the
// command line.
struct MailArgs {
    RecordSourceArgs source;
    std::vector<int> indexes;
    bool asRecorded = false;
};

// Looks only at the card's records, not at backups. A record matches only if its index equals the
// one given and both its valid field and the first byte of its raw record are 1. The first such
// record is returned.
const CallRecord* FindRecord(const RecordStore& store, int index) {
    for (const auto& record : store.cardRecords) {
        if (record->index == index && record->valid == 1 && record->rawRecord[0] == 1) {
            return record.get();
        }
    }
    return nullptr;
}

// The conversion status is used only for kNotConverted, where its name goes in parentheses, as in
// "recording could not be converted to WAV (<status name>), sent without attachment".
std::string AttachmentText(MailAttachment attached, ExportStatus conversion) {
    switch (attached) {
        case MailAttachment::kAsRecorded:
            return "recording attached";
        case MailAttachment::kConverted:
            return "recording attached as WAV";
        case MailAttachment::kNoRecording:
            return "no recording found, sent without attachment";
        case MailAttachment::kNotConverted:
            return std::string("recording could not be converted to WAV (") +
                   ExportStatusName(conversion) + "), sent without attachment";
    }
    // Reached only for a value outside the four listed cases.
    return "";
}

// Returns 1 when the card's call log cannot be loaded. It returns kExitBadArguments on the first
// unknown index, before anything is sent. It returns kNotSent when xdg-email is missing or does
// not hand the mail over, and 0 once the mail is handed over.
int RunMail(const MailArgs& args) {
    // The body is written in the user's language, as the program writes it.
    SetCurrentLanguage(LanguageFromSetting(GetSettingString("Language")));
    RecordStore store;
    auto resolve = LoadRecordSource(store, args.source);
    if (!resolve) {
        return 1;
    }
    MailJob job;
    job.asRecorded = args.asRecorded;
    job.devType = args.source.type.value;
    // MailCacheFolder may yield no folder, and then old copies are not cleaned up.
    job.cacheFolder = MailCacheFolder();
    // The copies of earlier mails are removed once old, also when this mail is not sent.
    if (job.cacheFolder) {
        RemoveOldMailFolders(*job.cacheFolder);
    }
    // Each index adds one entry, so an index given twice attaches its record twice. The record is
    // copied together with the path that resolve makes from its stored filePath.
    for (int index : args.indexes) {
        const CallRecord* record = FindRecord(store, index);
        if (record == nullptr) {
            std::cerr << "orvix-cli: no record with index " << index << " on the card\n";
            return kExitBadArguments;
        }
        job.records.push_back({*record, (*resolve)(FieldUtf8(record->filePath))});
    }
    const MailJobResult result = RunMailJob(job);
    switch (result.handOver) {
        case HandOverResult::kNoMailProgram:
            std::cerr << "orvix-cli: xdg-email was not found on PATH; nothing was sent\n";
            return kNotSent;
        case HandOverResult::kFailed:
        // A failed hand-over and a stopped one are reported alike.
        case HandOverResult::kStopped:
            std::cerr << "orvix-cli: xdg-email could not hand the mail to a mail client (is one "
                         "set up?); nothing was sent\n";
            // Only on failure is the removal of the WAV copies reported; after a hand-over the
            // copies stay for the mail client.
            if (!result.tempFilesRemoved) {
                std::cerr << "orvix-cli: the WAV copies could not all be removed from "
                          << job.cacheFolder->string() << '\n';
            }
            return kNotSent;
        case HandOverResult::kHandedOver:
            break;
    }
    // result.attached and result.conversions are read at the same position as job.records, so each
    // line reports the record sent in that place.
    for (size_t i = 0; i < job.records.size(); ++i) {
        const CallRecord& record = job.records[i].record;
        std::cout << "record " << record.index << " (" << StartText(record) << ", "
                  << FieldUtf8(record.number)
                  << "): " << AttachmentText(result.attached[i], result.conversions[i]) << '\n';
    }
    // The attachment count can be lower than the record count when records go without a recording.
    std::cout << "handed to the mail client: " << job.records.size() << " records, "
              << result.message.attachments.size() << " attachments\n";
    return 0;
}

}  // namespace

void AddMail(CommandLine& cli) {
    auto [command, args] = cli.Add("mail", "Send records with their recordings by e-mail", RunMail);
    AddCardRoot(command, args.source.card);
    AddCardDeviceType(command, args.source.type, args.source.card);
    // CLI11 collects every --index value into the vector, and required() makes the command fail
    // without one.
    command.options
        ->add_option("--index", args.indexes,
                     "The records' indexes, as list prints them, in the order they are sent")
        ->type_name("N")
        ->required();
    command.options->add_flag("--as-recorded", args.asRecorded,
                              "Attach .xtr recordings as stored instead of as WAV copies");
    command.options->footer(
        "The mail opens in the mail client's compose window (xdg-email), where the recipients\n"
        "are chosen. WAV copies are made in the user's cache folder ($XDG_CACHE_HOME/orvix or\n"
        "~/.cache/orvix) and kept there for the mail client, which may read them after xdg-email\n"
        "has returned; each mail (and each start of the program) removes those a day old.\n"
        "A record whose recording is missing or cannot be converted goes without attachment, and\n"
        "its line says why.\n"
        "Exit status: 0 handed over, 1 the card's call log cannot be read, 2 a bad command line\n"
        "or no record with an index, 3 nothing sent: no xdg-email, no mail client took the mail,\n"
        "or out of memory.");
}

}  // namespace orvix::cli
