/*
 * Imports loose recordings. It records the folder with AddImportedFolder, scans the folder
 * recursively, and passes each regular file whose path contains ".wav" or ".xtr" to
 * RecordFromRecordingFile. The values that call returns are summed into `added`.
 */
#include "core/backup/ImportRun.h"

#include "core/backup/DirectoryScanner.h"
#include "core/platform/File.h"
#include "core/store/ImportedFolders.h"
#include "core/store/RecordsFromFiles.h"

namespace orvix {

ImportSummary ImportRecordings(RecordStore& store, std::string_view folder,
                               const std::atomic<bool>* stop) {
    ImportSummary summary;
    AddImportedFolder(folder);
    DirectoryScanner scanner;
    scanner.SetRoot(folder, true);
    summary.scanComplete = scanner.Scan("*.*", true, false);
    summary.files = scanner.Entries().size();
    for (const auto& entry : scanner.Entries()) {
        // A stop leaves `files` at the full scan count, while `added` counts only the files
        // already handled.
        if (stop != nullptr && stop->load()) {
            break;
        }
        const std::string& path = entry.path;
        // The test looks for the substring anywhere in the path, so files inside a folder named
        // like "x.wav" qualify too.
        if (path.find(".wav") == std::string::npos && path.find(".xtr") == std::string::npos) {
            continue;
        }
        // A FIFO or a device named like a recording is no recording.
        if (!IsRegularFile(path)) {
            continue;
        }
        summary.added += static_cast<size_t>(RecordFromRecordingFile(store, path));
    }
    scanner.ClearResults();
    return summary;
}

}  // namespace orvix
