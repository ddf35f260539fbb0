#include "core/store/ShownList.h"

namespace orvix {

bool WantsAutomaticBackup(const LoadOutcome& outcome, int autoBackupSetting, bool mainWindow) {
    return outcome.readCard && !outcome.cardRecordsEmpty && autoBackupSetting == 1 && mainWindow;
}

ShownList ChooseShownList(const LoadOutcome& outcome, bool backupRunStarted) {
    if (!outcome.readCard) {
        return {true, true};
    }
    if (!outcome.cardRecordsEmpty) {
        return {backupRunStarted, true};
    }
    // An empty card: the panes fall back to the backups, redistributed unless already shown.
    return {true, !outcome.wasShowingBackup};
}

}  // namespace orvix
