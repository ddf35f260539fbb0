// export-xlsx: the program's spreadsheet export of the list of all records, written to a file
// named on the command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "core/export/XlsxTableWriter.h"
#include "core/settings/Settings.h"
#include "core/store/RecordCategory.h"
#include "core/store/RecordFileFacts.h"
#include "core/store/RecordRowText.h"
#include "core/store/RecordStore.h"
#include "core/store/RecordingLength.h"

namespace orvix::cli {

namespace {

// These arguments live in the Command's `args`, and RunExportXlsx receives them read-only once the
// checks have filled in `source`.
struct ExportXlsxArgs {
    RecordSourceArgs source;
    std::string to;
    bool json = false;
};

// The start as stored, in one form whatever the locale, so that scripts can read it back.
std::string StartColumnText(const CallRecord& record) {
    const SystemTime& t = record.startTime;
    char text[48];
    // Each field is zero-padded to its width, so 9 seconds prints as "09". The buffer leaves room
    // for fields wider than those widths.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// The recording's length when the file gives one, else the length the card logged.
int64_t RecordLengthSeconds(const CallRecord& record, const PathResolver& resolve) {
    // The file's length is used only when the path may hold a recording, resolves to a native
    // path, and the file reports more than 0 seconds. A missing file or a zero length falls back
    // to the logged seconds.
    if (MayHaveRecording(FieldText(record.filePath))) {
        if (auto native = resolve(FieldUtf8(record.filePath))) {
            if (const uint32_t seconds = GetRecordingSeconds(*native); seconds > 0) {
                return seconds;
            }
        }
    }
    return record.recordSeconds;
}

// The cells of the record's row in the list of all records, as the program exports them.
std::vector<std::string> RowTexts(const CallRecord& record, int devType,
                                  const std::string& markedText, const PathResolver& resolve) {
    // Every column has a cell, and any cell not set below stays empty, such as the
    // recording-presence column.
    std::vector<std::string> cells(kRecordListColumnCount);
    cells[kRecordColMark] = record.marked == 1 ? markedText : "";
    // The recording's presence shows as an image only.
    if (const int typeText = CallTypeTextId(record.callType); typeText != 0) {
        cells[kRecordColType] = GetLangString(typeText);
    }
    cells[kRecordColStart] = StartColumnText(record);
    cells[kRecordColNumber] = NumberColumnText(record);
    cells[kRecordColCallLength] = DurationColumnText(record.callSeconds);
    cells[kRecordColRecordLength] = DurationColumnText(RecordLengthSeconds(record, resolve));
    cells[kRecordColRemark] = RemarkText(record, devType, resolve);
    cells[kRecordColPath] = FieldUtf8(record.filePath);
    return cells;
}

bool InListOfAllRecords(const CallRecord& record, int devType) {
    const std::vector<int> categories = ListedCategories(record, devType);
    // A record goes in only when its first listed category is kCategoryAll. A record with no
    // categories is left out.
    return !categories.empty() && categories.front() == kCategoryAll;
}

void PrintResult(const ExportXlsxArgs& args, bool written, int rows) {
    // The JSON form is always printed and reports 0 rows when nothing was written. The text form
    // prints only on success, because RunExportXlsx puts the failure on stderr.
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject()
            .Field("file", args.to)
            .Field("written", written)
            .Field("rows", written ? rows : 0)
            .EndObject();
    } else if (written) {
        std::cout << args.to << ": " << rows << " rows\n";
    }
}

int RunExportXlsx(const ExportXlsxArgs& args) {
    RecordStore store;
    std::vector<UnreadableLog> unreadable;
    auto resolve = LoadRecordSource(store, args.source, &unreadable);
    // LoadRecordSource has already printed why the call log could not be read.
    if (!resolve) {
        return 1;
    }
    const int devType = args.source.type.value;
    std::vector<std::string> headings;
    headings.reserve(kRecordListHeadingTexts.size());
    for (int text : kRecordListHeadingTexts) {
        headings.push_back(GetLangString(text));
    }
    const std::string markedText = GetLangString(kMarkedTextId);

    XlsxTableWriter writer;
    // If Begin fails, no row is added. If an AddRow fails, the loop stops at the next record.
    bool written = writer.Begin(args.to, headings);
    for (const auto& record : SourceRecords(store, args.source)) {
        if (!written) {
            break;
        }
        if (InListOfAllRecords(*record, devType)) {
            written = writer.AddRow(RowTexts(*record, devType, markedText, *resolve));
        }
    }
    // The count is taken before Finish, and it is only reported when Finish also succeeds.
    const int rows = writer.RowCount();
    // Because of the short-circuit, Finish is not called once writing has already failed.
    written = written && writer.Finish();
    PrintResult(args, written, rows);
    if (!written) {
        std::cerr << "orvix-cli: " << args.to << ": cannot be written; nothing written\n";
        return kExitNotDone;
    }
    // Backup month files that could not be read do not stop the workbook. They are named only
    // after it was written, and they turn status 0 into 3.
    for (const UnreadableLog& file : unreadable) {
        std::cerr << "orvix-cli: " << file.path << ": " << file.why
                  << "; its records are not in the workbook\n";
    }
    return unreadable.empty() ? 0 : kExitNotDone;
}

}  // namespace

void AddExportXlsx(CommandLine& cli) {
    auto [command, args] = cli.Add(
        "export-xlsx", "Write the list of all records to a spreadsheet (.xlsx)", RunExportXlsx);
    // AddRecordSource also adds --type and CARD_ROOT/--backups, whose checks run before
    // RunExportXlsx.
    AddRecordSource(command, args.source);
    command.options
        ->add_option("--to", args.to,
                     "The workbook written, in place of an earlier file only once complete "
                     "(never through a link)")
        ->type_name("FILE.xlsx")
        ->required();
    AddJson(command, args.json);
    command.options->footer(
        "The columns and texts are the record list's, in the language of the Language setting;\n"
        "a start shows as YYYY-MM-DD hh:mm:ss. Every cell is text, bordered and centred.\n"
        "Exit status: 0 done, 1 the card's call log cannot be read, 2 a bad command line,\n"
        "3 the workbook could not be written (nothing is), or a backup month file could not be\n"
        "read (named on stderr; the other records were written).");
}

}  // namespace orvix::cli
