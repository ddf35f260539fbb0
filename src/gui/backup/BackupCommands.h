#pragma once
// Puts the backup into the program: the view's back-up-all and back-up-selected commands, the
// frame's backup folder command, and the hidden backup window on the view's window that the card
// loader shows for the automatic backup (ViewContext::runAutomaticBackup). UI thread; the
// context's host is set.

namespace orvix::gui {

class COrvixView;
class ViewContext;

void RegisterBackupCommands(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
