/*
 * Opens a card's CallLog.dat without following links, sorts the outcome into a Status and, for a
 * usable log, counts its whole records and collects into named_ the recording paths its valid
 * records name. Append writes each record at wholeRecords_ * recordSize, creating the file on the
 * first call when Open found none, and adds its path to named_. Sync then flushes the file, and
 * the card root folder too when Append created the file. Open comes first; Append writes only in
 * kOpen, or in kMissing for the creating call.
 */
#include "core/store/CardLogAppender.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/platform/CrashPoint.h"
#include "core/platform/NoFollow.h"
#include "core/store/CallLogLimits.h"
#include "core/store/CardCallLog.h"

namespace orvix {

namespace {

// With 256-byte device type 1 records this makes a 1 MiB read buffer.
constexpr size_t kRecordsPerRead = 4096;

// A new file's name is on the card once its folder is flushed too.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

CardLogAppender CardLogAppender::Open(const std::filesystem::path& cardRoot, int devType) {
    CardLogAppender appender(cardRoot, devType);
    appender.log_ = OpenWriteNoFollow(cardRoot, cardRoot / "CallLog.dat", false);
    if (!appender.log_.IsOpen()) {
        appender.error_ = errno;
        // errno is read straight after the failed open: ENOENT means no log yet, ELOOP or EINVAL a
        // link or non-regular file, anything else a plain failure.
        switch (errno) {
            case ENOENT:
                appender.status_ = Status::kMissing;
                break;
            case ELOOP:
            case EINVAL:
                appender.status_ = Status::kRefused;
                break;
            default:
                appender.status_ = Status::kFailed;
        }
        return appender;
    }
    const int64_t size = appender.log_.Size();
    const int64_t recordSize = CardRecordSize(devType);
    if (size < 0) {
        appender.error_ = errno;
        appender.status_ = Status::kFailed;
    } else if (CallLogTooLarge(size, recordSize)) {
        appender.status_ = Status::kTooLarge;
    } else {
        // Integer division drops a torn tail: a 300-byte type 0 log holds 2 whole 128-byte
        // records, so the next Append writes at byte 256, over the partial third.
        appender.wholeRecords_ = size / recordSize;
        appender.status_ = appender.ReadNames() ? Status::kOpen : Status::kFailed;
    }
    // Each status but kOpen closes the log, so Log() is open only for a log that was read in full.
    if (appender.status_ != Status::kOpen) {
        appender.log_.Close();
    }
    return appender;
}

bool CardLogAppender::ReadNames() {
    const size_t recordSize = static_cast<size_t>(CardRecordSize(devType_));
    std::vector<uint8_t> chunk(recordSize * kRecordsPerRead);
    for (int64_t first = 0; first < wholeRecords_; first += kRecordsPerRead) {
        // The last chunk reads only what is left: 5000 records are read as 4096, then 904.
        const int64_t count = std::min<int64_t>(kRecordsPerRead, wholeRecords_ - first);
        const int64_t bytes = count * static_cast<int64_t>(recordSize);
        // A short read fails the whole Open instead of leaving named_ incomplete, which would let
        // Names() miss a recording already logged.
        if (log_.ReadAt(first * static_cast<int64_t>(recordSize), chunk.data(),
                        static_cast<size_t>(bytes)) != bytes) {
            error_ = errno;
            return false;
        }
        for (size_t at = 0; at < static_cast<size_t>(bytes); at += recordSize) {
            // Records whose byte 0 is not exactly 1 add no path, so Names() is false for the
            // recording of a deleted record.
            if (chunk[at + kCardValidOffset] == 1) {
                named_.insert(CardRecordPathText(chunk.data() + at, devType_));
            }
        }
    }
    return true;
}

bool CardLogAppender::Append(std::span<const uint8_t> record) {
    const auto recordSize = static_cast<size_t>(CardRecordSize(devType_));
    // A record of the wrong size is refused before the log is created or touched.
    if (record.size() != recordSize) {
        return false;
    }
    if (status_ == Status::kMissing) {
        log_ = OpenWriteNoFollow(cardRoot_, cardRoot_ / "CallLog.dat", true);
        if (!log_.IsOpen()) {
            error_ = errno;
            writeFailed_ = true;
            return false;
        }
        created_ = true;
        // A file another program made since Open() is appended to, not overwritten.
        const int64_t size = log_.Size();
        // An empty or unreadable size starts at record 0.
        wholeRecords_ = size > 0 ? size / static_cast<int64_t>(recordSize) : 0;
        status_ = Status::kOpen;
    }
    if (status_ != Status::kOpen) {
        return false;
    }
    // The position comes from the record count, not the file size, so a torn tail is overwritten.
    const int64_t at = wholeRecords_ * static_cast<int64_t>(recordSize);
    if (!log_.WriteAt(at, record.data(), record.size())) {
        error_ = errno;
        writeFailed_ = true;
        return false;
    }
    // Count and name change only after the write succeeded, so a failed Append leaves Names() and
    // the next position as they were.
    ++wholeRecords_;
    appended_ = true;
    named_.insert(CardRecordPathText(record.data(), devType_));
    CrashPoint("card record appended");
    return true;
}

bool CardLogAppender::Sync() {
    if (!appended_) {
        return true;
    }
    // The folder flush is needed only when Append created the file, so that its directory entry
    // also reaches the card.
    if (!log_.Sync() || (created_ && !SyncFolder(cardRoot_))) {
        error_ = errno;
        writeFailed_ = true;
        return false;
    }
    return true;
}

}  // namespace orvix
