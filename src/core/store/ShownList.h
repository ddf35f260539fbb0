#pragma once
// Which record list the panes show once a load has ended, shared by the desktop program and the
// command-line tool. Pure functions; any thread.

namespace orvix {

struct LoadOutcome {
    bool readCard = false;          // the card was read (else the backups)
    bool cardRecordsEmpty = false;  // after the read
    bool wasShowingBackup = false;  // `showingBackup` before the choice
};

struct ShownList {
    bool showingBackup = true;
    bool distribute = true;  // false: the panes keep what they show and nothing is distributed
};

// The automatic backup runs over freshly read card records when the `AutoBackup` setting is
// exactly 1 and the main window exists.
bool WantsAutomaticBackup(const LoadOutcome& outcome, int autoBackupSetting, bool mainWindow);

// `backupRunStarted`: the automatic backup started a run (then its extended backups are shown).
ShownList ChooseShownList(const LoadOutcome& outcome, bool backupRunStarted);

}  // namespace orvix
