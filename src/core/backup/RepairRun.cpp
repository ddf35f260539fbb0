/*
 * Repairs a card's CallLog.dat. RepairCallLog checks that the card root is a folder, takes the
 * folder lock, opens the log through CardLogAppender and maps any refusal. It then makes the side
 * copy when the log exists, scans the card and appends a rebuilt record for each recording the log
 * does not name. Progress goes to the optional listener, and the summary records how far the run
 * got. RepairRefusalText turns a refusal into message text, and RepairCallLogOnDrive first
 * resolves a drive letter to the card's native folder.
 */
#include "core/backup/RepairRun.h"

#include <algorithm>
#include <cerrno>

#include "core/backup/CallLogCopy.h"
#include "core/backup/DirectoryScanner.h"
#include "core/platform/FolderLock.h"
#include "core/platform/NoFollow.h"
#include "core/platform/SafeFileCopy.h"
#include "core/store/CallLogLimits.h"
#include "core/store/CardCallLog.h"
#include "core/store/CardLogAppender.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordsFromFiles.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

std::string DrivePrefix(char drive) {
    return std::string{drive, ':', '\\'};
}

// The path below the card root with "\" separators, as the card's records write it.
std::string CardRelative(const std::string& native, const std::string& root) {
    // Example: root "/mnt/card" and native "/mnt/card/201108/a.wav" give "201108\a.wav"; a path no
    // longer than the root gives an empty string.
    std::string relative = native.substr(std::min(native.size(), root.size()));
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

bool IsRecordingName(const std::string& path) {
    return path.find(".wav") != std::string::npos || path.find(".xtr") != std::string::npos;
}

// A recording of the card is a regular file reached without links (a FIFO is never waited on).
bool IsPlainFileOnCard(const fs::path& cardRoot, const std::string& native) {
    return OpenReadNoFollow(cardRoot, native).IsOpen();
}

// A missing log is no refusal, and the run goes on; only an open log gets the side copy below. A
// refused log maps to kLink only for ELOOP, and kFailed maps to kUnreadable.
RepairRefusal RefusalOf(const CardLogAppender& log) {
    switch (log.GetStatus()) {
        case CardLogAppender::Status::kOpen:
        case CardLogAppender::Status::kMissing:
            return RepairRefusal::kNone;
        case CardLogAppender::Status::kRefused:
            return log.Error() == ELOOP ? RepairRefusal::kLink : RepairRefusal::kNotRegular;
        case CardLogAppender::Status::kTooLarge:
            return RepairRefusal::kTooLarge;
        case CardLogAppender::Status::kFailed:
            break;
    }
    return RepairRefusal::kUnreadable;
}

}  // namespace

const char* RepairRefusalText(RepairRefusal refusal) {
    switch (refusal) {
        case RepairRefusal::kNone:
            return "";
        case RepairRefusal::kNoLock:
            return "the card's folder could not be locked for writing";
        case RepairRefusal::kLink:
            return "is a symbolic link, which is never written through";
        case RepairRefusal::kNotRegular:
            return "is not a regular file";
        case RepairRefusal::kTooLarge:
            // The assertion ties the number in the message to the limit, so changing one without
            // the other fails to compile.
            static_assert(kMaxCallLogRecords == 1048576);
            return "holds more than 1048576 records, more than any call log; it is not read";
        case RepairRefusal::kUnreadable:
            return "cannot be read";
    }
    return "";
}

std::string CardRecordRecordingPath(const uint8_t* record, int devType, char drive) {
    return DrivePrefix(drive) + CardRecordPathText(record, devType);
}

RepairSummary RepairCallLog(const fs::path& cardRoot, RepairListener* listener) {
    RepairSummary summary;
    std::error_code ec;
    if (!fs::is_directory(cardRoot, ec)) {
        return summary;
    }
    summary.cardFound = true;
    FolderLock lock;
    const auto waiting = [listener] {
        if (listener != nullptr) {
            listener->WaitingForCard();
        }
    };
    if (lock.Lock(cardRoot, waiting) != FolderLock::Status::kLocked) {
        summary.refusal = RepairRefusal::kNoLock;
        return summary;
    }
    // The device type is passed to the appender and to each rebuilt record; PathExists also counts
    // a dangling link.
    const int devType = PathExists(cardRoot / "PhoneBook.dat") ? 1 : 0;
    CardLogAppender log = CardLogAppender::Open(cardRoot, devType);
    summary.refusal = RefusalOf(log);
    if (summary.refusal != RepairRefusal::kNone) {
        return summary;
    }
    if (log.GetStatus() == CardLogAppender::Status::kOpen) {
        // When the copy fails, the function returns before scanning, so the log is never appended
        // to without a copy beside it.
        if (!CopyCallLogBeside(log.Log(), cardRoot)) {
            summary.copyFailed = true;
            return summary;
        }
        summary.copyPath = (cardRoot / kCallLogCopyName).string();
    }

    DirectoryScanner scanner;
    scanner.SetRoot(cardRoot.string(), true);
    summary.scanComplete = scanner.Scan("*.*", true, false);
    summary.unscanned = scanner.Unlisted();
    summary.files = scanner.Entries().size();
    if (listener != nullptr) {
        listener->ScanFinished(summary.files);
    }
    const std::string root = scanner.RootPath();
    size_t position = 0;
    for (const auto& entry : scanner.Entries()) {
        ++position;
        const std::string relative = CardRelative(entry.path, root);
        // After the first write failure no further appends are tried, but every file is still
        // reported to the listener. The name test and the log lookup come before the file is
        // opened.
        if (!summary.writeFailed && IsRecordingName(relative) && !log.Names(relative) &&
            IsPlainFileOnCard(cardRoot, entry.path)) {
            // AppendRecordFromFileTo receives only the bare file name after the last "/".
            const std::string name = entry.path.substr(entry.path.find_last_of('/') + 1);
            summary.added += AppendRecordFromFileTo(log, cardRoot, name, devType);
            summary.writeFailed = log.WriteFailed();  // what follows would not be appended either
        }
        if (listener != nullptr) {
            listener->FileExamined(position, summary.added);
        }
    }
    scanner.ClearResults();
    // Sync runs even after a write failure; success needs both the flush and no failed write.
    summary.writeFailed = !log.Sync() || log.WriteFailed();
    return summary;
}

RepairSummary RepairCallLogOnDrive(char drive, RepairListener* listener) {
    auto root = NativeCardPath(DrivePrefix(drive), SystemVolumes());
    // A drive with no native folder yields an empty summary, with cardFound left false.
    return root ? RepairCallLog(*root, listener) : RepairSummary{};
}

}  // namespace orvix
