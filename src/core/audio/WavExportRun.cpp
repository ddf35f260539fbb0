#include "core/audio/WavExportRun.h"

#include <chrono>
#include <thread>

#include "core/settings/Settings.h"

namespace orvix {

size_t RunWavExport(const std::vector<std::string>& sources, const std::string& folder,
                    RecordingDecoder& decoder, const std::atomic<int>& stopExport,
                    const WavExportCallbacks& callbacks) {
    size_t row = 0;
    for (; row < sources.size(); ++row) {
        if (callbacks.progress) {
            callbacks.progress(row);
        }
        if (stopExport.load() != 0 || (callbacks.stillWanted && !callbacks.stillWanted())) {
            break;
        }
        // A breath between files keeps the progress bar and the list responsive.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string destination = MakeExportName(sources[row], folder);
        ExportStatus status = ConvertRecordingToWav(sources[row], destination, decoder);
        if (callbacks.rowDone) {
            callbacks.rowDone(row, destination, status);
        }
    }
    if (callbacks.progress) {
        callbacks.progress(row);
    }
    return row;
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
    }
    return "other-format";
}

std::string ExportStatusText(ExportStatus status) {
    int reason = 0;
    switch (status) {
        case ExportStatus::kConverted:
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
            return {};
    }
    return GetLangString(204) + " (" + GetLangString(reason) + ")";
}

}  // namespace orvix
