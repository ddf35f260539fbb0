#pragma once
// The backup folder window: shows the `BackupPath` setting, lets the user pick another folder and,
// on OK, keeps it (the setting, the store's backup path) and reloads the backups if they are
// shown. UI thread.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvix::gui {

class ViewContext;

class CBackupPathDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBackupPathDlg(ViewContext& context, QWidget* parent = nullptr);

    // The folder picker, opening on the current folder (the home folder when none is set).
    void Browse();
    bool PathChanged() const { return pathChanged_; }

    QLineEdit* PathEdit() const { return path_; }
    QPushButton* BrowseButton() const { return browse_; }

public slots:
    void accept() override;

private:
    ViewContext& context_;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    bool pathChanged_ = false;
};

}  // namespace orvix::gui
