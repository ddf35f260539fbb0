// info, decode and export-wav: the recording side of the command-line tool.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/Json.h"
#include "core/audio/PcmFileDecoder.h"
#include "core/audio/RecordingDecoder.h"
#include "core/audio/RecordingFile.h"
#include "core/audio/RecordingNotes.h"
#include "core/audio/WavExportRun.h"
#include "core/platform/ReplacementFile.h"
#include "core/settings/Settings.h"
#include "core/store/RecordRemark.h"
#include "core/store/RecordingLength.h"

namespace orvix::cli {

namespace {

// Why the player would refuse a recording, for the one-line error.
std::optional<std::string> OpenProblem(RecordingFile::OpenResult result) {
    // Only kOk maps to nullopt, so a caller can treat any returned text as a refusal. RunDecode
    // refuses an empty file or one with only a header this way, while RunInfo still describes
    // them.
    switch (result) {
        case RecordingFile::OpenResult::kOk:
            return std::nullopt;
        case RecordingFile::OpenResult::kNotOpenable:
            return "cannot be read";
        case RecordingFile::OpenResult::kEmpty:
            return "is empty";
        case RecordingFile::OpenResult::kShorterThanHeader:
            return "holds no audio after its header";
    }
    // Reached only for a value outside the listed enumerators, so the function returns a reason
    // for every input.
    return "cannot be read";
}

// What RunInfo gathers for the two printers. `file` borrows the RecordingFile on RunInfo's stack
// and is valid only while RunInfo runs.
struct Info {
    const RecordingFile* file = nullptr;
    // The header's tag for an .xtr recording; RunInfo sets kFormatImaAdpcm for any other kind
    // rather than reading it.
    int32_t formatTag = 0;
    // Two lengths from two functions of the path, printed side by side so a list length and a
    // rebuilt-record length can differ visibly.
    uint32_t listSeconds = 0;
    uint32_t logSeconds = 0;
    // Start and end of the marked segment, printed in seconds; unset when the file marks none.
    std::optional<std::pair<int, int>> segment;
    std::optional<std::string> note;
};

// Fields come out in a fixed order. markedSegment and note are always present, as null when
// absent, so every recording yields the same keys.
void PrintInfoJson(const Info& info) {
    JsonWriter json(std::cout);
    json.BeginObject()
        .Field("kind", info.file->IsXtr() ? "xtr" : "wav")
        .Field("formatTag", int64_t{info.formatTag})
        .Field("dataOffset", info.file->Layout().dataOffset)
        .Field("blockBytes", int64_t{info.file->Layout().blockBytes})
        .Field("blocks", info.file->BlockCount())
        .Field("listSeconds", int64_t{info.listSeconds})
        .Field("logSeconds", int64_t{info.logSeconds})
        .Key("markedSegment");
    if (info.segment) {
        json.BeginObject()
            .Field("start", info.segment->first)
            .Field("end", info.segment->second)
            .EndObject();
    } else {
        json.Null();
    }
    json.Key("note");
    if (info.note) {
        json.String(*info.note);
    } else {
        json.Null();
    }
    json.EndObject();
}

// Mirrors the JSON fields in the same order, printing "none" where the JSON has null.
void PrintInfoText(const Info& info) {
    std::cout << "kind: " << (info.file->IsXtr() ? "xtr" : "wav") << '\n'
              << "format tag: " << info.formatTag << '\n'
              << "data offset: " << info.file->Layout().dataOffset << '\n'
              << "block bytes: " << info.file->Layout().blockBytes << '\n'
              << "blocks: " << info.file->BlockCount() << '\n'
              << "seconds in the list: " << info.listSeconds << '\n'
              << "seconds in a rebuilt record: " << info.logSeconds << '\n';
    std::cout << "marked segment: ";
    if (info.segment) {
        std::cout << info.segment->first << " s to " << info.segment->second << " s\n";
    } else {
        std::cout << "none\n";
    }
    std::cout << "note: " << (info.note ? *info.note : std::string("none")) << '\n';
}

struct InfoArgs {
    std::string recording;
    bool json = false;
};

struct DecodeArgs {
    std::string recording;
    std::string out;
};

struct ExportWavArgs {
    std::vector<std::string> recordings;
    std::string folder;
    bool json = false;
};

// Opens the file on demand. Only kNotOpenable stops before printing, so an empty file or a
// header-only file is still described. Only kEmpty turns into a non-zero exit after that.
int RunInfo(const InfoArgs& args) {
    const std::string& path = args.recording;
    RecordingFile file;
    RecordingFile::OpenResult result = file.Open(path, RecordingFile::Reading::kOnDemand);
    if (result == RecordingFile::OpenResult::kNotOpenable) {
        return Fail(path + ": cannot be read");
    }
    Info info;
    info.file = &file;
    // A .wav has no header tag to read here, so its tag is taken as IMA ADPCM.
    info.formatTag = file.IsXtr() ? file.Header().formatTag : kFormatImaAdpcm;
    // Both lengths are looked up by path, independently of the opened RecordingFile.
    info.listSeconds = GetRecordingSeconds(path);
    info.logSeconds = GetRecordingSecondsForLog(path);
    if (file.HasMarkedSegment()) {
        info.segment = std::pair{file.SegmentStart(), file.SegmentEnd()};
    }
    // The zeroed buffer is decoded in the current language only when ReadRecordingNote reports
    // success; otherwise note stays unset and prints as null or "none".
    char note[kRemarkBufferSize] = {};
    if (ReadRecordingNote(path, note, sizeof note)) {
        info.note = DecodeRemarkBytes(note, CurrentLanguage());
    }
    if (args.json) {
        PrintInfoJson(info);
    } else {
        PrintInfoText(info);
    }
    // An empty file is described like any other, but it is no recording to use.
    if (result == RecordingFile::OpenResult::kEmpty) {
        // The description is already on stdout. Fail adds the reason on stderr and gives exit 1.
        return Fail(path + ": is empty");
    }
    return 0;
}

// Why `out` must not be replaced by the decoded sound of `file`, if it must not.
std::optional<std::string> OutputProblem(const RecordingFile& file, const std::string& out) {
    // The recording under another name (a hard link, or a link to it) would be lost.
    if (file.IsStoredAt(out)) {
        return "is the recording itself; nothing written";
    }
    // lstat rather than stat, so a link at `out` is seen as the link itself. If lstat fails, for
    // example because `out` does not exist yet, that is no problem.
    struct stat st {};
    if (::lstat(out.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return "is a symbolic link; nothing written";
    }
    return std::nullopt;
}

// Runs in order: open, vet the output, create the replacement, decode, commit. Refusals before
// writing exit 1 through Fail. Failures once decoding has begun exit 2 and return before Commit,
// so the partial output is never committed.
int RunDecode(const DecodeArgs& args) {
    const std::string& path = args.recording;
    const std::string& out = args.out;
    RecordingFile file;
    if (auto problem = OpenProblem(file.Open(path, RecordingFile::Reading::kOnDemand))) {
        return Fail(path + ": " + *problem);
    }
    if (auto problem = OutputProblem(file, out)) {
        return Fail(out + ": " + *problem);
    }
    ReplacementFile raw;
    if (!raw.Create(out)) {
        return Fail(out + ": cannot be written");
    }
    // The result names the block that failed, which goes into the stderr message.
    const PcmDecodeResult result = DecodeRecordingToPcm(file, raw);
    if (result.status == PcmDecodeResult::Status::kReadFailed) {
        std::cerr << "orvix-cli: " << path << ": read failed at block " << result.failedBlock
                  << '\n';
        return 2;
    }
    if (result.status == PcmDecodeResult::Status::kWriteFailed) {
        std::cerr << "orvix-cli: " << out << ": write failed at block " << result.failedBlock
                  << '\n';
        return 2;
    }
    // The decode fully succeeded, but the commit can still fail; this also exits 2.
    if (!raw.Commit()) {
        std::cerr << "orvix-cli: " << out << ": cannot be written\n";
        return 2;
    }
    return 0;
}

// Every given file gets a row with its planned destination, and only .xtr files are handed to
// RunWavExport. rowOf maps an export index back to a row. For files [a.wav, b.xtr, c.xtr], sources
// is [b, c] and rowOf is [1, 2], so a report for export row 1 updates rows[2].
int RunExportWav(const ExportWavArgs& args) {
    const std::string folder = ExportFolderPrefix(args.folder);

    const std::vector<std::string>& files = args.recordings;
    struct Row {
        std::string destination;
        // The default status stays on every file that is not an .xtr recording, so such a file
        // keeps the overall exit at 2.
        ExportStatus status = ExportStatus::kOtherFormat;
    };
    std::vector<Row> rows(files.size());
    // Only .xtr recordings become rows of the export; any other file is left alone.
    std::vector<std::string> sources;
    std::vector<size_t> rowOf;
    for (size_t i = 0; i < files.size(); ++i) {
        rows[i].destination = MakeExportName(files[i], folder);
        if (IsXtrRecording(files[i])) {
            sources.push_back(files[i]);
            rowOf.push_back(i);
        }
    }
    RecordingDecoder decoder;
    // Nothing here sets the flag, so the export is never asked to stop early.
    std::atomic<int> stop{0};
    WavExportCallbacks callbacks;
    // Replaces the whole row, destination included, with what the export reports for that source.
    callbacks.rowDone = [&](size_t row, const std::string& destination, ExportStatus status) {
        rows[rowOf[row]] = Row{destination, status};
    };
    RunWavExport(sources, folder, decoder, stop, callbacks);

    // Any row other than kConverted, including a skipped non-.xtr file, makes the exit 2.
    bool allConverted = true;
    for (const Row& row : rows) {
        allConverted = allConverted && row.status == ExportStatus::kConverted;
    }
    // Output follows the order of the arguments, one entry per given file rather than per exported
    // source.
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Key("files").BeginArray();
        for (size_t i = 0; i < files.size(); ++i) {
            json.BeginObject()
                .Field("source", files[i])
                .Field("destination", rows[i].destination)
                .Field("status", ExportStatusName(rows[i].status))
                .EndObject();
        }
        json.EndArray().EndObject();
    } else {
        for (size_t i = 0; i < files.size(); ++i) {
            std::cout << files[i] << " -> " << rows[i].destination << ": "
                      << ExportStatusName(rows[i].status) << '\n';
        }
    }
    return allConverted ? 0 : 2;
}

}  // namespace

// A bad command line for this command exits with kExitBadArgumentsOfFirstCommands.
void AddInfo(CommandLine& cli) {
    auto [command, args] = cli.Add("info", "Print what the program reads from a recording", RunInfo,
                                   kExitBadArgumentsOfFirstCommands);
    AddPositional(command, "RECORDING", args.recording, "A .wav or .xtr recording")->required();
    AddJson(command, args.json);
}

void AddDecode(CommandLine& cli) {
    auto [command, args] = cli.Add("decode", "Write a recording's sound as the player decodes it",
                                   RunDecode, kExitBadArgumentsOfFirstCommands);
    AddPositional(command, "RECORDING", args.recording, "A .wav or .xtr recording")->required();
    AddPositional(command, "OUT.raw", args.out,
                  "The file written: the decoded samples, 16-bit little-endian")
        ->required();
}

void AddExportWav(CommandLine& cli) {
    auto [command, args] = cli.Add("export-wav", "Convert .xtr recordings to WAV files",
                                   RunExportWav, kExitBadArgumentsOfFirstCommands);
    // Collects one or more recordings into the vector; the empty type name keeps a type
    // placeholder out of the help line.
    command.options->add_option("RECORDING", args.recordings, "The recordings to convert")
        ->type_name("")
        ->required();
    command.options->add_option("--to", args.folder, "The folder the WAV files are written to")
        ->type_name("FOLDER")
        ->required();
    // The check reads args.folder by reference, so it sees the parsed --to value and passes it to
    // CheckFolder.
    command.checks.push_back([&folder = args.folder] { CheckFolder(folder); });
    AddJson(command, args.json);
}

}  // namespace orvix::cli
