#include "core/export/MailJob.h"

#include <sys/stat.h>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/RecordingFormat.h"
#include "core/audio/WavConversion.h"
#include "core/export/MailTempFolder.h"
#include "core/platform/File.h"

namespace orvix {

namespace {

// A recording goes out only as the regular file its record names: a link there could hand any of
// the user's files to the mail, and a client refuses the whole mail for a file it cannot read.
bool IsRecordingFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The WAV copy of an .xtr recording in `folder`, named as the recording with ".wav" for ".xtr";
// nothing when no file was written, with the reason in `status`.
std::optional<std::string> ConvertedCopy(const std::string& recording, const MailJob& job,
                                         MailTempFolder& folder, RecordingDecoder& decoder,
                                         ExportStatus& status) {
    if (!folder.IsCreated() && (!job.cacheFolder || !folder.Create(*job.cacheFolder))) {
        status = ExportStatus::kNotWritable;
        return std::nullopt;
    }
    const std::string destination = folder.NewFilePath(MakeExportName(recording, "")).string();
    status = ConvertRecordingToWav(recording, destination, decoder);
    if (status == ExportStatus::kConverted && !IsRegularFile(destination)) {
        status = ExportStatus::kNotWritable;
    }
    if (status != ExportStatus::kConverted) {
        return std::nullopt;
    }
    return destination;
}

}  // namespace

MailMessage PrepareMail(const MailJob& job, MailTempFolder& folder,
                        std::vector<MailAttachment>* attached,
                        std::vector<ExportStatus>* conversions) {
    MailMessage message;
    message.subject = std::string(kMailSubject);
    std::vector<CallRecord> records;
    records.reserve(job.records.size());
    RecordingDecoder decoder;
    for (const MailRecord& item : job.records) {
        records.push_back(item.record);
        MailAttachment outcome = MailAttachment::kNoRecording;
        ExportStatus conversion = ExportStatus::kConverted;
        if (!item.recording || !IsRecordingFile(*item.recording)) {
            outcome = MailAttachment::kNoRecording;
        } else if (job.asRecorded || !IsXtrRecording(*item.recording)) {
            message.attachments.push_back(*item.recording);
            outcome = MailAttachment::kAsRecorded;
        } else if (auto copy = ConvertedCopy(*item.recording, job, folder, decoder, conversion)) {
            message.attachments.push_back(*copy);
            outcome = MailAttachment::kConverted;
        } else {
            outcome = MailAttachment::kNotConverted;
        }
        if (attached != nullptr) {
            attached->push_back(outcome);
        }
        if (conversions != nullptr) {
            conversions->push_back(conversion);
        }
    }
    message.body = MailBody(records, job.devType);
    return message;
}

MailJobResult RunMailJob(const MailJob& job, const std::atomic<bool>* stop) {
    MailJobResult result;
    // Nothing is converted for a mail no one can take.
    if (!FindProgramOnPath("xdg-email")) {
        result.handOver = HandOverResult::kNoMailProgram;
        return result;
    }
    if (job.cacheFolder) {
        RemoveOldMailFolders(*job.cacheFolder);
    }
    MailTempFolder folder;
    result.message = PrepareMail(job, folder, &result.attached, &result.conversions);
    // The program is closing: no mail client is opened for it any more.
    if (stop != nullptr && stop->load()) {
        result.handOver = HandOverResult::kStopped;
        result.tempFilesRemoved = folder.Remove();
        return result;
    }
    result.handOver = HandOverMail(result.message, stop);
    if (result.handOver == HandOverResult::kFailed) {
        result.tempFilesRemoved = folder.Remove();
    } else {
        // xdg-email may have handed the mail to a client that reads the files later.
        folder.LeaveToMailClient();
    }
    return result;
}

}  // namespace orvix
