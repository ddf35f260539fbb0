/*
 * Appends a CallRecord to a month's log through one cached open file. The file is reopened when
 * the path changes, when it was closed, or when its last link is gone.
 */
#include "core/backup/BackupLogWriter.h"

#include <sys/stat.h>

#include <limits>

namespace orvix {

std::optional<int32_t> BackupLogWriter::Append(const std::filesystem::path& log,
                                               const CallRecord& record) {
    struct stat st {};
    // A file deleted meanwhile would swallow the record: open it again by its name.
    if (!file_.IsOpen() || path_ != log || ::fstat(file_.Descriptor(), &st) != 0 ||
        st.st_nlink == 0) {
        file_ = File::OpenRegularForWriting(log);
        path_ = log;
        if (!file_.IsOpen() || ::fstat(file_.Descriptor(), &st) != 0) {
            file_.Close();
            return std::nullopt;
        }
    }
    const int64_t recordSize = static_cast<int64_t>(kCallRecordSize);
    // The file size is rounded down to whole records. A 2500-byte file holds 2 records of 1076
    // bytes, so the new record goes at byte 2152 with index 2 and writes over the 348-byte torn
    // tail.
    const int64_t whole = static_cast<int64_t>(st.st_size) / recordSize;
    if (whole >= std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    const int64_t at = whole * recordSize;
    if (!file_.WriteAt(at, &record, kCallRecordSize)) {
        // Cutting the file back to `at` drops a partly written record.
        file_.Truncate(at);
        file_.Close();
        return std::nullopt;
    }
    return static_cast<int32_t>(whole);
}

}  // namespace orvix
