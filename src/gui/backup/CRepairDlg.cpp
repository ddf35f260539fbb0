#include "gui/backup/CRepairDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <string>

#include "core/platform/VolumeTable.h"
#include "core/store/DrivePaths.h"
#include "gui/backup/RepairTexts.h"
#include "gui/base/LangText.h"
#include "gui/base/ProgressScale.h"

namespace orvix::gui {

namespace {

constexpr int kTextCaption = 218;
constexpr int kTextDrive = 219;
constexpr int kTextStart = 220;

// "E:\" for every removable drive; A and B are never cards.
void FillDrives(QComboBox* list) {
    const VolumeTable& volumes = SystemVolumes();
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (volumes.TypeOf(letter) == DriveType::kRemovable) {
            const QString drive = QStringLiteral("%1:\\").arg(QChar::fromLatin1(letter));
            // The mark keeps "E:\" reading left to right in a right-to-left window.
            list->addItem(QChar(0x200E) + drive, drive);
        }
    }
    if (list->count() > 0) {
        list->setCurrentIndex(0);
    }
}

}  // namespace

// Runs on the worker: keeps the latest counts and asks the window for one update at a time, so a
// card of many files does not flood the UI thread with events.
class CRepairDlg::Listener : public RepairListener {
public:
    explicit Listener(CRepairDlg* dialog) : dialog_(dialog) {}

    void ScanFinished(size_t fileCount) override {
        dialog_->fileCount_ = fileCount;
        RequestUpdate();
    }
    void FileExamined(size_t position, int added) override {
        dialog_->position_ = position;
        dialog_->added_ = added;
        RequestUpdate();
    }

private:
    void RequestUpdate() {
        if (!dialog_->updatePending_.exchange(true)) {
            // The window outlives the worker (its destructor joins), so the pointer stays valid;
            // an update still queued when it goes is dropped with it.
            QMetaObject::invokeMethod(dialog_, &CRepairDlg::ShowProgress, Qt::QueuedConnection);
        }
    }

    CRepairDlg* dialog_;
};

CRepairDlg::CRepairDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("repairDialog"));
    setWindowTitle(Lang(kTextCaption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* driveRow = new QHBoxLayout;
    auto* driveLabel = new QLabel(Lang(kTextDrive), this);
    driveLabel->setTextFormat(Qt::PlainText);
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("drives"));
    driveLabel->setBuddy(drives_);
    FillDrives(drives_);
    driveRow->addWidget(driveLabel);
    driveRow->addWidget(drives_, 1);
    layout->addLayout(driveRow);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 0);
    progress_->setVisible(false);
    layout->addWidget(progress_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    start_ = new QPushButton(Lang(kTextStart), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(start_);
    layout->addLayout(buttonRow);
    connect(start_, &QPushButton::clicked, this, &CRepairDlg::Start);
    setMinimumWidth(360);
}

CRepairDlg::~CRepairDlg() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CRepairDlg::Start() {
    if (running_ || drives_->currentIndex() < 0) {
        return;
    }
    if (worker_.joinable()) {
        worker_.join();  // the last run has already reported its end
    }
    const std::string drive = drives_->currentData().toString().toStdString();
    const std::optional<std::string> root = NativeCardPath(drive, SystemVolumes());
    running_ = true;
    start_->setEnabled(false);
    fileCount_ = 0;
    position_ = 0;
    added_ = 0;
    progress_->setRange(0, 0);
    progress_->setVisible(true);
    status_->setText(RepairRunningText(0));
    worker_ = std::jthread([this, root] {
        RepairSummary summary;
        if (root) {
            Listener listener(this);
            summary = RepairCallLog(std::filesystem::path(*root), &listener);
        }
        {
            const std::lock_guard lock(outcomeMutex_);
            outcome_ = summary;
        }
        QMetaObject::invokeMethod(this, &CRepairDlg::Finish, Qt::QueuedConnection);
    });
}

void CRepairDlg::ShowProgress() {
    updatePending_ = false;
    if (!running_) {
        return;
    }
    const size_t files = fileCount_;
    progress_->setRange(0, ProgressMaximum(files));
    progress_->setValue(ProgressPosition(position_, files));
    status_->setText(RepairRunningText(added_));
}

void CRepairDlg::Finish() {
    RepairSummary summary;
    {
        const std::lock_guard lock(outcomeMutex_);
        summary = outcome_;
    }
    running_ = false;
    const int maximum = ProgressMaximum(summary.files);
    progress_->setRange(0, maximum);
    progress_->setValue(maximum);
    status_->setText(RepairFinalText(summary));
    start_->setEnabled(true);
}

void CRepairDlg::reject() {
    // Closing mid-run would leave the card half written with nobody to report it.
    if (!running_) {
        QDialog::reject();
    }
}

}  // namespace orvix::gui
