/*
 * Gathers the selected records into a MailJob on the UI thread, runs RunMailJob on one std::thread
 * and brings the outcome back with a queued call. The worker leaves its result, and the recordings
 * that were not converted, in result_ and notConverted_ under resultMutex_. OnMailDone takes them
 * out under the same lock before showing any message. sending_ is set in Send and cleared only in
 * OnMailDone, which keeps to one mail at a time; stop_ lets the destructor ask a running job to
 * end before it joins the worker.
 */
#include "gui/export/MailSend.h"

#include <cstdio>
#include <new>
#include <utility>

#include "core/audio/WavExportRun.h"
#include "core/export/MailTempFolder.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// A text id passed to Lang as the heading of the not-converted list.
constexpr int kTextNotConverted = 227;

// "2011-08-10 09:30:15 0123456789", naming a record in a message.
std::string RecordLabel(const CallRecord& record) {
    const SystemTime& t = record.startTime;
    // snprintf cuts the text at the buffer's size instead of writing past it.
    char start[48];
    std::snprintf(start, sizeof start, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return std::string(start) + " " + FieldUtf8(record.number);
}

}  // namespace

MailSender::MailSender(COrvixView& view, ViewContext& context)
    : QObject(&view), view_(view), context_(context) {
    setObjectName(QStringLiteral("mailSender"));
    // Old mail folders are swept once, when the sender is made; with no cache folder there is
    // nothing to sweep.
    if (const auto cache = MailCacheFolder()) {
        RemoveOldMailFolders(*cache);
    }
}

MailSender::~MailSender() {
    // stop_ is set before the join so that a running job can end early instead of holding up the
    // destructor.
    stop_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void MailSender::Send(bool asRecorded) {
    // sending_ stays true from the thread's start until OnMailDone, so a request in between only
    // gets the please-wait message.
    if (sending_) {
        ShowMessage(&view_, {QMessageBox::Information, Lang(text::kPleaseWait),
                             Lang(text::kAnEMailIsAlready), QMessageBox::Ok});
        return;
    }
    CSortListCtrl* list = view_.CurrentList();
    // No list, an empty list or no selection sends nothing and says nothing.
    if (list == nullptr || list->GetItemCount() == 0 || list->GetSelectedCount() == 0) {
        return;
    }
    MailJob job;
    job.asRecorded = asRecorded;
    job.devType = context_.store.DevType();
    job.cacheFolder = MailCacheFolder();
    for (int row : list->GetSelectedRows()) {
        // Rows without a record are skipped; if every row is skipped, no mail is made.
        if (const CallRecord* record = list->RecordAt(row)) {
            // Copied with its recording's place: a reload while the mail is made frees the record.
            job.records.push_back(
                {*record, context_.store.RecordingPathOf(FieldUtf8(record->filePath))});
        }
    }
    if (job.records.empty()) {
        return;
    }
    // A joinable std::thread must be joined before a new thread is assigned to it, or the
    // assignment terminates the program.
    if (worker_.joinable()) {
        worker_.join();  // the previous mail's worker has already reported; it is ending
    }
    sending_ = true;
    // The job is moved into the thread's arguments, so the worker owns its copy while the list on
    // screen may change.
    worker_ = std::thread(&MailSender::Run, this, std::move(job));
}

void MailSender::Run(const MailJob& job) {
    std::optional<HandOverResult> handOver;
    std::vector<std::pair<std::string, ExportStatus>> notConverted;
    try {
        const MailJobResult result = RunMailJob(job, &stop_);
        handOver = result.handOver;
        // attached and conversions are read at the same index as job.records, so entry i is
        // labelled with record i.
        for (size_t i = 0; i < result.attached.size(); ++i) {
            if (result.attached[i] == MailAttachment::kNotConverted) {
                notConverted.emplace_back(RecordLabel(job.records[i].record),
                                          result.conversions[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        handOver = std::nullopt;  // out of memory: nothing was handed over
    }
    {
        const std::lock_guard lock(resultMutex_);
        result_ = handOver;
        notConverted_ = std::move(notConverted);
    }
    // The queued call runs OnMailDone on the sender's own thread, after the result has been
    // stored.
    QMetaObject::invokeMethod(this, &MailSender::OnMailDone, Qt::QueuedConnection);
}

void MailSender::OnMailDone() {
    std::optional<HandOverResult> result;
    std::vector<std::pair<std::string, ExportStatus>> notConverted;
    {
        const std::lock_guard lock(resultMutex_);
        // Both results are taken out and left empty, so the next mail starts from nothing.
        result = std::exchange(result_, std::nullopt);
        notConverted.swap(notConverted_);
    }
    // Cleared before any message box, so a new mail can be asked for once the outcome is known.
    sending_ = false;
    // No result means Run caught bad_alloc.
    if (!result) {
        ShowMessage(nullptr, {QMessageBox::Critical, Lang(text::kEMail),
                              Lang(text::kThereIsNotEnoughMemory), QMessageBox::Ok});
        return;
    }
    switch (*result) {
        case HandOverResult::kNoMailProgram:
            ShowMessage(nullptr, {QMessageBox::Critical, Lang(text::kEMail),
                                  Lang(text::kTheEMailProgramCould), QMessageBox::Ok});
            break;
        case HandOverResult::kFailed:
            ShowMessage(nullptr, {QMessageBox::Critical, Lang(text::kEMail),
                                  Lang(text::kTheEMailCouldNot), QMessageBox::Ok});
            break;
        case HandOverResult::kHandedOver:
            // Each recording sent unconverted adds one line "start number: reason" under the
            // heading text.
            if (!notConverted.empty()) {
                QString text = Lang(kTextNotConverted);
                for (const auto& [label, status] : notConverted) {
                    text += QLatin1Char('\n') + QString::fromStdString(label) +
                            QStringLiteral(": ") + QString::fromStdString(ExportStatusText(status));
                }
                ShowMessage(nullptr,
                            {QMessageBox::Warning, Lang(text::kEMail), text, QMessageBox::Ok});
            }
            break;
        // A stopped mail shows no message.
        case HandOverResult::kStopped:
            break;
    }
}

MailSender* RegisterMailCommands(COrvixView& view, ViewContext& context) {
    // The sender's parent is the view, set in its constructor, so the view deletes it.
    auto* sender = new MailSender(view, context);
    view.RegisterCommand(ID_EMAIL, [sender] { sender->Send(false); });
    view.RegisterCommand(ID_EMAIL_AS_RECORDED, [sender] { sender->Send(true); });
    return sender;
}

}  // namespace orvix::gui
