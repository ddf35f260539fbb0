#include "gui/backup/BackupCommands.h"

#include "gui/backup/CBackupDlg.h"
#include "gui/backup/CBackupPathDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// The records just backed up are in the store: show them as they are there now.
void ShowBackupsAfterRun(ViewContext& context, bool switchToBackups) {
    if (context.store.ShowingBackup()) {
        context.host->ReloadBackupsLater();
    } else if (switchToBackups) {
        context.host->SwitchToBackups(context.store.DevType());
    }
}

}  // namespace

void RegisterBackupCommands(COrvixView& view, ViewContext& context) {
    view.RegisterCommand(ID_BACKUP, [&context, &view] {
        if (context.store.cardRecords.Empty()) {
            return;
        }
        CBackupDlg dialog(context, &view);
        dialog.exec();
        if (dialog.runStarted != 0) {
            ShowBackupsAfterRun(context, true);
        }
    });
    view.RegisterCommand(ID_BACKUP_SELECTED, [&context, &view] {
        CSortListCtrl* list = view.CurrentList();
        if (context.store.cardRecords.Empty() || list == nullptr || list->GetSelectedCount() == 0) {
            return;
        }
        CBackupDlg dialog(context, list, &view);
        dialog.exec();
        if (dialog.runStarted != 0) {
            ShowBackupsAfterRun(context, false);
        }
    });
    context.host->RegisterCommand(ID_BACKUP_FOLDER, [&context, &view] {
        CBackupPathDlg dialog(context, view.window());
        dialog.exec();
    });

    auto* automatic = new CBackupDlg(context, view.window());
    automatic->setObjectName(QStringLiteral("automaticBackupDialog"));
    automatic->hide();
    // The loader's thread: shows the window on the UI thread and waits until the user is done
    // with it. The program stops the loader before its windows go.
    context.runAutomaticBackup = [automatic, &context] {
        automatic->runStarted = 0;
        QMetaObject::invokeMethod(automatic, &CBackupDlg::ShowForAutomaticBackup,
                                  Qt::QueuedConnection);
        if (!automatic->doneEvent.Wait(context.store.stopRequested)) {
            return false;
        }
        return automatic->runStarted != 0;
    };
}

}  // namespace orvix::gui
