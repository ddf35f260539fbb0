/*
 * Shows the saved backup folder and lets the user pick another one with a folder browser. Browse()
 * only marks a change; accept() is where it takes effect, saving the folder to the settings and
 * the record store. Cancel leaves everything as it was.
 */
#include "gui/backup/CBackupPathDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/Settings.h"
#include "gui/base/FolderPicker.h"
#include "gui/base/LangText.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {
constexpr int kTextCaption = 153;
constexpr int kTextBackupFolder = 100;
constexpr int kTextOk = 154;
constexpr int kTextCancel = 155;
}  // namespace

CBackupPathDlg::CBackupPathDlg(ViewContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("backupPathDialog"));
    setWindowTitle(Lang(kTextCaption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Lang(kTextBackupFolder), this);
    label->setTextFormat(Qt::PlainText);
    path_ = new QLineEdit(SettingText("BackupPath"), this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setReadOnly(true);
    // Paths read left to right in a right-to-left window too.
    path_->setLayoutDirection(Qt::LeftToRight);
    label->setBuddy(path_);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(path_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Lang(kTextOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(Lang(kTextCancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBackupPathDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBackupPathDlg::reject);
    connect(browse_, &QPushButton::clicked, this, &CBackupPathDlg::Browse);
    setMinimumWidth(420);
}

void CBackupPathDlg::Browse() {
    // Browsing starts at the saved folder, or at the home folder when none is set.
    QString start = SettingText("BackupPath");
    if (start.isEmpty()) {
        start = QDir::homePath() + QLatin1Char('/');
    }
    if (const auto chosen = BrowseForFolder(this, start)) {
        // A change is judged against the starting folder, so picking the saved folder again marks
        // nothing. Once pathChanged_ is set, a later pick does not clear it.
        if (*chosen != start) {
            pathChanged_ = true;
        }
        path_->setText(*chosen);
    }
}

void CBackupPathDlg::accept() {
    // Nothing is written unless another folder was chosen. Otherwise the setting and the store are
    // both updated, and the backup list is reloaded.
    if (pathChanged_) {
        const std::string path = path_->text().toStdString();
        WriteSettingString("BackupPath", path);
        context_.store.SetBackupPath(path);
        // With no host set, the store is still updated but no reload is asked for.
        if (context_.host != nullptr) {
            context_.host->ReloadBackupsLater();
        }
    }
    QDialog::accept();
}

}  // namespace orvix::gui
