/*
 * Opens a folder picker and returns the chosen folder. An installed chooser replaces the dialog,
 * and both routes pass the answer through FolderPickerResult, so tests get the same finished path
 * as users.
 */
#include "gui/base/FolderPicker.h"

#include <QFileDialog>

#include "core/settings/Settings.h"

namespace orvix::gui {

namespace {
// A function-local static, made on first use, holds the installed chooser.
FolderChooser& Chooser() {
    static FolderChooser chooser;
    return chooser;
}
}  // namespace

QString BackupFolderPickerTitle() {
    return QStringLiteral("VeskDevice Backup Folder");
}

std::optional<QString> BrowseForFolder(QWidget* parent, const QString& start,
                                       const QString& title) {
    std::optional<QString> chosen;
    if (Chooser()) {
        chosen = Chooser()(start, title);
    } else {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, title, QString::fromStdString(FolderPickerStartPath(start.toStdString())));
        // An empty result means the dialog was cancelled, so nothing is chosen.
        if (!folder.isEmpty()) {
            chosen = folder;
        }
    }
    if (chosen) {
        chosen = QString::fromStdString(FolderPickerResult(chosen->toStdString()));
    }
    return chosen;
}

FolderChooser SetFolderChooserForTesting(FolderChooser chooser) {
    FolderChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

}  // namespace orvix::gui
