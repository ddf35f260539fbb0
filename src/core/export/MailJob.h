#pragma once
// One e-mail of records from start to end, as both front ends send it: finds each record's
// recording, turns .xtr recordings into WAV copies in a folder of the mail's own (unless they go
// as recorded) and hands subject, body and attachments to the mail client. `xdg-email` may return
// before the client has read the files, so the copies of a mail handed over stay for a day; each
// mail first removes the folders of older ones. A record whose recording is missing, or whose
// conversion wrote no file, goes without attachment, which the result says; its text is in the
// body all the same. Runs on the caller's (worker) thread.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/WavConversion.h"
#include "core/export/MailHandOver.h"
#include "core/export/MailMessage.h"
#include "core/store/CallRecord.h"

namespace orvix {

class MailTempFolder;

// A record to send, with the native path of its recording as its list finds it (nothing when
// its list finds none). Copied, so that a reload meanwhile cannot pull it away.
struct MailRecord {
    CallRecord record{};
    std::optional<std::string> recording;
};

struct MailJob {
    std::vector<MailRecord> records;
    bool asRecorded = false;  // attach .xtr recordings as stored instead of as WAV copies
    int devType = 0;
    std::optional<std::filesystem::path> cacheFolder;  // MailCacheFolder(), read beforehand
};

// What became of a record's recording.
enum class MailAttachment {
    kAsRecorded,    // attached as stored
    kConverted,     // a WAV copy attached
    kNoRecording,   // none found: no attachment
    kNotConverted,  // the conversion wrote no file: no attachment
};

struct MailJobResult {
    HandOverResult handOver = HandOverResult::kFailed;
    MailMessage message;                   // as handed over
    std::vector<MailAttachment> attached;  // one per record
    // One per record: why its recording was not converted (kNotConverted), else kConverted.
    std::vector<ExportStatus> conversions;
    // The WAV copies of a mail not handed over are gone again.
    bool tempFilesRemoved = true;
};

// The mail of `job` without handing it over; the WAV copies go into `folder`, made on the first
// one needed. `attached` and `conversions`, when given, get one entry per record.
MailMessage PrepareMail(const MailJob& job, MailTempFolder& folder,
                        std::vector<MailAttachment>* attached = nullptr,
                        std::vector<ExportStatus>* conversions = nullptr);

// Prepares the mail and hands it over, unless no `xdg-email` is there to take it. The WAV copies
// of a mail handed over (or whose client may still open) are left in the cache folder; those of
// any other are gone again on return.
MailJobResult RunMailJob(const MailJob& job, const std::atomic<bool>* stop = nullptr);

}  // namespace orvix
