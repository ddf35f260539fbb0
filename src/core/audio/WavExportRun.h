#pragma once
// The WAV export of a list of recordings, shared by the export dialog and the command-line tool:
// converts the rows one after the other into a folder, reporting progress and a status per row,
// and stops before the next row once the stop flag is set. Runs on the caller's (worker) thread;
// the callbacks are made on that thread.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/WavConversion.h"

namespace orvix {

struct WavExportCallbacks {
    // Rows handled so far, before each row and once at the end.
    std::function<void(size_t position)> progress;
    // One call per converted row, with its destination.
    std::function<void(size_t row, const std::string& destination, ExportStatus status)> rowDone;
    // False when whoever shows the rows has gone; the run then stops like on the stop flag.
    std::function<bool()> stillWanted;
};

// The files go into `folder` whether or not its text ends in a separator; with no folder named
// every row fails as not writable. Returns the number of rows handled.
size_t RunWavExport(const std::vector<std::string>& sources, const std::string& folder,
                    RecordingDecoder& decoder, const std::atomic<int>& stopExport,
                    const WavExportCallbacks& callbacks);

// `folder` as the text the export names are appended to: with a separator at its end.
std::string ExportFolderPrefix(const std::string& folder);

// "converted", "source-not-openable", "too-small", "out-of-memory", "not-writable", "other-format",
// "under-a-second".
const char* ExportStatusName(ExportStatus status);

// The status column text in the current language: converted, or failed with the reason.
std::string ExportStatusText(ExportStatus status);

}  // namespace orvix
