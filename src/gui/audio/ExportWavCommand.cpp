#include "gui/audio/ExportWavCommand.h"

#include <QObject>
#include <QTimer>

#include "gui/audio/CExportWavDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui {

namespace {

// The rows are handed over only once the window shows, the way the list is filled after the
// modal loop has started; timer 11 looks for that moment.
class ExportWavCommand : public QObject {
public:
    explicit ExportWavCommand(COrvixView& view) : QObject(&view), view_(view) {
        timer11_.setInterval(100);
        connect(&timer11_, &QTimer::timeout, this, &ExportWavCommand::OnTimer11);
    }

    void Run() {
        CExportWavDlg dialog(view_.window());
        dialog_ = &dialog;
        timer11_.start();
        dialog.exec();
        timer11_.stop();
        dialog_ = nullptr;
    }

private:
    void OnTimer11() {
        if (dialog_ == nullptr) {
            timer11_.stop();
            return;
        }
        if (!dialog_->isVisible()) {
            return;
        }
        timer11_.stop();
        if (CSortListCtrl* list = view_.CurrentList()) {
            for (int row : list->GetSelectedRows()) {
                dialog_->AddFile(list->GetItemText(row, kColPath));
            }
        }
    }

    COrvixView& view_;
    CExportWavDlg* dialog_ = nullptr;  // the open window, owned by Run()
    QTimer timer11_;
};

}  // namespace

void RegisterExportWavCommand(COrvixView& view) {
    auto* command = new ExportWavCommand(view);  // owned by the view
    view.RegisterCommand(ID_EXPORT_WAV, [command] { command->Run(); });
}

}  // namespace orvix::gui
