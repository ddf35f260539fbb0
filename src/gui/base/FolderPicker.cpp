#include "gui/base/FolderPicker.h"

#include <QFileDialog>

namespace orvix::gui {

namespace {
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
        const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
        if (!folder.isEmpty()) {
            chosen = folder;
        }
    }
    if (chosen && !chosen->isEmpty() && !chosen->endsWith(QLatin1Char('/'))) {
        chosen->append(QLatin1Char('/'));
    }
    return chosen;
}

FolderChooser SetFolderChooserForTesting(FolderChooser chooser) {
    FolderChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

}  // namespace orvix::gui
