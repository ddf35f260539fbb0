#pragma once
// Puts the backup into the program: the view's back-up-all and back-up-selected commands, the
// frame's backup folder command, and the frame's hidden backup window that the card loader shows
// for the automatic backup (AppContext::runAutomaticBackup). UI thread.

namespace orvix::gui {

class AppContext;
class CBackupDlg;
class CMainFrame;

// Returns the frame's automatic-backup window (a hidden child of the frame).
CBackupDlg* RegisterBackupCommands(CMainFrame& frame, AppContext& context);

}  // namespace orvix::gui
