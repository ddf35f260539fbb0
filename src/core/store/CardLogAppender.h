#pragma once
// Appends rebuilt records to a card's CallLog.dat, for the repair and the rebuild of a short log.
// The log is opened once, in the card root and never through a link: a CallLog.dat that is a
// symbolic link, a FIFO, a device or a folder is refused, and so is one too large to be a call
// log (CallLogLimits.h). Records go after the last whole record, so a torn record at the end is
// written over rather than built upon. The appender knows which recordings the log's valid records
// name, the ones it appended included, so nothing is added twice.
//
// The caller holds the card's FolderLock (on the card root) from Open() until the last Sync():
// another run that appended in between would be missed. One thread at a time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>

#include "core/platform/File.h"

namespace orvix {

class CardLogAppender {
public:
    enum class Status {
        kOpen,      // an existing log, read
        kMissing,   // no log yet: the first Append creates it
        kRefused,   // a link or not a regular file (errno ELOOP or EINVAL): never touched
        kTooLarge,  // more records than a call log holds: never touched
        kFailed,    // cannot be opened or read (errno says why)
    };

    static CardLogAppender Open(const std::filesystem::path& cardRoot, int devType);

    Status GetStatus() const { return status_; }
    int Error() const { return error_; }
    // The open log, for a copy of it; closed unless kOpen.
    const File& Log() const { return log_; }

    // True when a valid record names the card-relative path `relative` ("201108\x.wav", exactly).
    bool Names(const std::string& relative) const { return named_.contains(relative); }

    // Writes `record` (one record of the device type) after the last whole record and notes the
    // path it names. False when the log is refused or a write failed.
    bool Append(std::span<const uint8_t> record);
    // Flushes what was appended to the card; true when nothing was.
    bool Sync();
    // An Append() or Sync() failed: what was appended before may not be on the card.
    bool WriteFailed() const { return writeFailed_; }

private:
    CardLogAppender(std::filesystem::path cardRoot, int devType)
        : cardRoot_(std::move(cardRoot)), devType_(devType) {}
    bool ReadNames();

    std::filesystem::path cardRoot_;
    int devType_;
    Status status_ = Status::kFailed;
    int error_ = 0;
    File log_;
    int64_t wholeRecords_ = 0;
    bool appended_ = false;
    bool created_ = false;
    bool writeFailed_ = false;
    std::unordered_set<std::string> named_;
};

}  // namespace orvix
