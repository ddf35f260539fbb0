/*
 * Converts each source path in order into one folder, calling the caller's callbacks around each
 * row, and maps an ExportStatus to a fixed English name or to the status text in the current
 * language. RunWavExport builds the destination prefix once with ExportFolderPrefix. It names each
 * file with MakeExportName and converts it with ConvertRecordingToWav, with one decoder shared
 * across rows. The stop flag and stillWanted are read between rows only, so a file already being
 * converted is finished.
 */
#include "core/audio/WavExportRun.h"

#include <chrono>
#include <thread>

#include "core/settings/Settings.h"

namespace orvix {

namespace {

// Language string ids of the reasons for kUnderASecond and kOtherFormat.
constexpr int kTextUnderASecond = 225;
constexpr int kTextOtherFormat = 226;

}  // namespace

size_t RunWavExport(const std::vector<std::string>& sources, const std::string& folder,
                    RecordingDecoder& decoder, const std::atomic<int>& stopExport,
                    const WavExportCallbacks& callbacks) {
    // Computed once: "exports" becomes "exports/", so each destination is this prefix plus the
    // file name.
    const std::string prefix = ExportFolderPrefix(folder);
    size_t row = 0;
    for (; row < sources.size(); ++row) {
        if (callbacks.progress) {
            // Called before the stop check, so the value is the number of rows already handled;
            // with three sources the calls are 0, 1, 2, and then 3 after the loop.
            callbacks.progress(row);
        }
        // A stop leaves `row` at the first row not handled, which is both the final progress value
        // and the return value.
        if (stopExport.load() != 0 || (callbacks.stillWanted && !callbacks.stillWanted())) {
            break;
        }
        // A breath between files keeps the progress bar and the list responsive.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // With an empty folder the prefix is empty and the destination is the bare file name,
        // which is still passed to rowDone.
        std::string destination = MakeExportName(sources[row], prefix);
        // Without a folder the name alone would land wherever the program was started.
        ExportStatus status = folder.empty()
                                  ? ExportStatus::kNotWritable
                                  : ConvertRecordingToWav(sources[row], destination, decoder);
        if (callbacks.rowDone) {
            callbacks.rowDone(row, destination, status);
        }
    }
    // Also runs after a stop, so the last progress value equals the returned count.
    if (callbacks.progress) {
        callbacks.progress(row);
    }
    return row;
}

std::string ExportFolderPrefix(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + '/';
}

const char* ExportStatusName(ExportStatus status) {
    switch (status) {
        case ExportStatus::kConverted:
            return "converted";
        case ExportStatus::kSourceNotOpenable:
            return "source-not-openable";
        case ExportStatus::kTooSmall:
            return "too-small";
        case ExportStatus::kOutOfMemory:
            return "out-of-memory";
        case ExportStatus::kNotWritable:
            return "not-writable";
        case ExportStatus::kOtherFormat:
            return "other-format";
        case ExportStatus::kUnderASecond:
            return "under-a-second";
    }
    // Reached only for a value outside the enumerators.
    return "other-format";
}

std::string ExportStatusText(ExportStatus status) {
    int reason = 0;
    switch (status) {
        case ExportStatus::kConverted:
            // Success is text 203 alone; every failure is text 204 followed by its reason in
            // parentheses.
            return GetLangString(203);
        case ExportStatus::kSourceNotOpenable:
            reason = 210;
            break;
        case ExportStatus::kTooSmall:
            reason = 211;
            break;
        case ExportStatus::kOutOfMemory:
            reason = 212;
            break;
        case ExportStatus::kNotWritable:
            reason = 213;
            break;
        case ExportStatus::kOtherFormat:
            reason = kTextOtherFormat;
            break;
        case ExportStatus::kUnderASecond:
            reason = kTextUnderASecond;
            break;
    }
    return GetLangString(204) + " (" + GetLangString(reason) + ")";
}

}  // namespace orvix
