#pragma once
// The view's e-mail commands: the selected rows' records of the current list go out in one mail,
// with their recordings converted to WAV (ID_EMAIL) or as stored (ID_EMAIL_AS_RECORDED). The
// records are copied and their recordings looked up on the UI thread; the conversion and the
// hand-over to the mail client run on a worker, one mail at a time. Recordings that could not be
// converted are listed once the mail is handed over. Made at the program's start, it removes the
// WAV copies of mails a day old. UI thread, except where a member says otherwise.
#include <QObject>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/export/MailHandOver.h"
#include "core/export/MailJob.h"

namespace orvix::gui {

class COrvixView;
class ViewContext;

class MailSender : public QObject {
    Q_OBJECT
public:
    MailSender(COrvixView& view, ViewContext& context);
    // Waits for the worker; a mail client that has not answered by then is no longer waited for.
    ~MailSender() override;
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    void Send(bool asRecorded);
    // A mail is being prepared or handed over.
    bool IsSending() const { return sending_; }

private:
    void Run(const MailJob& job);  // worker thread
    void OnMailDone();             // queued from the worker

    COrvixView& view_;
    ViewContext& context_;
    bool sending_ = false;
    std::atomic<bool> stop_{false};
    std::mutex resultMutex_;
    std::optional<HandOverResult> result_;  // under resultMutex_; none: out of memory
    // Under resultMutex_: each recording not converted, as its record's start and number, and why.
    std::vector<std::pair<std::string, ExportStatus>> notConverted_;
    std::thread worker_;
};

// Registers ID_EMAIL and ID_EMAIL_AS_RECORDED with `view`; the sender is a child of the view.
MailSender* RegisterMailCommands(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
