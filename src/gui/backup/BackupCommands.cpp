#include "gui/backup/BackupCommands.h"

#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/backup/CBackupDlg.h"
#include "gui/backup/CBackupPathDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CSortListCtrl.h"

namespace orvix::gui {

namespace {

// The records just backed up are in the store: show them as they are there now.
void ShowBackupsAfterRun(CMainFrame& frame, AppContext& context, bool switchToBackups) {
    if (context.store.ShowingBackup()) {
        frame.ReloadBackupsLater();
    } else if (switchToBackups) {
        frame.OnCommand(context.store.DevType() == 1 ? ID_SHOW_BACKUP_1 : ID_SHOW_BACKUP_0);
    }
}

}  // namespace

CBackupDlg* RegisterBackupCommands(CMainFrame& frame, AppContext& context) {
    COrvixView* view = frame.View();
    view->RegisterCommand(ID_BACKUP, [&frame, &context, view] {
        if (context.store.cardRecords.Empty()) {
            return;
        }
        CBackupDlg dialog(context, view);
        dialog.exec();
        if (dialog.runStarted != 0) {
            ShowBackupsAfterRun(frame, context, true);
        }
    });
    view->RegisterCommand(ID_BACKUP_SELECTED, [&frame, &context, view] {
        CSortListCtrl* list = view->CurrentList();
        if (context.store.cardRecords.Empty() || list == nullptr || list->GetSelectedCount() == 0) {
            return;
        }
        CBackupDlg dialog(context, list, view);
        dialog.exec();
        if (dialog.runStarted != 0) {
            ShowBackupsAfterRun(frame, context, false);
        }
    });
    frame.RegisterCommand(ID_BACKUP_FOLDER, [&frame, &context] {
        CBackupPathDlg dialog(context, &frame);
        dialog.exec();
    });

    auto* automatic = new CBackupDlg(context, &frame);
    automatic->setObjectName(QStringLiteral("automaticBackupDialog"));
    automatic->hide();
    // The loader's thread: shows the window on the UI thread and waits until the user is done
    // with it. The frame stops the loader before its windows go.
    context.runAutomaticBackup = [automatic, &context] {
        automatic->runStarted = 0;
        QMetaObject::invokeMethod(automatic, &CBackupDlg::ShowForAutomaticBackup,
                                  Qt::QueuedConnection);
        if (!automatic->doneEvent.Wait(context.store.stopRequested)) {
            return false;
        }
        return automatic->runStarted != 0;
    };
    return automatic;
}

}  // namespace orvix::gui
