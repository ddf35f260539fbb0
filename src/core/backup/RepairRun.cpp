#include "core/backup/RepairRun.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/backup/DirectoryScanner.h"
#include "core/backup/SafeFileCopy.h"
#include "core/platform/File.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordsFromFiles.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

std::string DrivePrefix(char drive) {
    return std::string{drive, ':', '\\'};
}

std::unordered_set<std::string> KnownRecordingPaths(const fs::path& callLog, int devType,
                                                    char drive) {
    std::unordered_set<std::string> known;
    File file = File::OpenRead(callLog);
    int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size <= 0) {
        return known;
    }
    const int recordSize = CardRecordSize(devType);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.ReadAt(0, bytes.data(), bytes.size()) != size) {
        return known;
    }
    for (int64_t at = 0; at + recordSize <= size; at += recordSize) {
        const uint8_t* record = bytes.data() + at;
        if (record[kCardValidOffset] == 1) {
            known.insert(CardRecordRecordingPath(record, devType, drive));
        }
    }
    return known;
}

// "d:\" + the path below the card root with "\" separators, as the card's records write it.
std::string StoredPathOf(const std::string& native, const std::string& root, char drive) {
    std::string relative = native.substr(std::min(native.size(), root.size()));
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return DrivePrefix(drive) + relative;
}

}  // namespace

std::string CardRecordRecordingPath(const uint8_t* record, int devType, char drive) {
    const bool type1 = devType == 1;
    const char* text =
        reinterpret_cast<const char*>(record) + (type1 ? kType1PathOffset : kType0PathOffset);
    const size_t field = type1 ? kType1PathSize : kType0PathSize;
    std::string bytes(text, strnlen(text, field));
    if (!type1) {
        std::replace(bytes.begin(), bytes.end(), '/', '\\');
    }
    return DrivePrefix(drive) + DecodeAnsi(bytes);
}

RepairSummary RepairCallLog(const fs::path& cardRoot, char drive, RepairListener* listener) {
    RepairSummary summary;
    std::error_code ec;
    if (!fs::is_directory(cardRoot, ec)) {
        return summary;
    }
    summary.cardFound = true;
    const int devType = PathExists(cardRoot / "PhoneBook.dat") ? 1 : 0;
    const fs::path callLog = cardRoot / "CallLog.dat";
    if (PathExists(callLog)) {
        const fs::path copy = cardRoot / "CallLog_BK.dat";
        if (CopyFileSafely(callLog, copy, {.replace = true, .syncData = true}) !=
            CopyStatus::kCopied) {
            summary.copyFailed = true;
            return summary;
        }
        summary.copyPath = copy.string();
    }
    const auto known = KnownRecordingPaths(callLog, devType, drive);

    DirectoryScanner scanner;
    scanner.SetRoot(cardRoot.string(), true);
    summary.scanComplete = scanner.Scan("*.*", true, false);
    summary.files = scanner.Entries().size();
    if (listener != nullptr) {
        listener->ScanFinished(summary.files);
    }
    const std::string root = scanner.RootPath();
    size_t position = 0;
    for (const auto& entry : scanner.Entries()) {
        ++position;
        const std::string stored = StoredPathOf(entry.path, root, drive);
        const bool recording =
            stored.find(".wav") != std::string::npos || stored.find(".xtr") != std::string::npos;
        if (recording && known.count(stored) == 0) {
            std::string name = entry.path.substr(entry.path.find_last_of('/') + 1);
            summary.added += AppendRecordFromFileAt(cardRoot, name, devType);
        }
        if (listener != nullptr) {
            listener->FileExamined(position, summary.added);
        }
    }
    scanner.ClearResults();
    return summary;
}

RepairSummary RepairCallLogOnDrive(char drive, RepairListener* listener) {
    auto root = NativeCardPath(DrivePrefix(drive), SystemVolumes());
    return root ? RepairCallLog(*root, drive, listener) : RepairSummary{};
}

}  // namespace orvix
