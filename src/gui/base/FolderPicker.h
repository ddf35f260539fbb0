#pragma once
// The folder picker every window uses: the desktop's folder dialog, opening on a start folder and
// giving the chosen folder with a trailing separator. Tests install a chooser that answers
// instead of a modal dialog. UI thread only.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvix::gui {

// The title the backup, export and repair windows give the picker.
QString BackupFolderPickerTitle();

// The chosen folder, ending in "/"; nothing when the user cancelled. `start` may be empty.
std::optional<QString> BrowseForFolder(QWidget* parent, const QString& start,
                                       const QString& title = BackupFolderPickerTitle());

using FolderChooser =
    std::function<std::optional<QString>(const QString& start, const QString& title)>;

// Installs `chooser` (empty: the real dialog again); returns the previous one.
FolderChooser SetFolderChooserForTesting(FolderChooser chooser);

}  // namespace orvix::gui
