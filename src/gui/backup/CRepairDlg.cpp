/*
 * Builds the card repair window and runs one repair at a time through a BackgroundJob. Start turns
 * the chosen drive into the card's folder on the UI thread. It then runs RepairCallLog on the
 * worker, where a Listener turns the repair's callbacks into reports on the shared RepairProgress.
 * The job queues those reports back as ShowProgress calls and the result as a Finish call, both on
 * the UI thread. The start button stays disabled from Start until Finish, and reject ignores
 * closing while the job runs.
 */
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

constexpr int kTextRepairCaption = 218;
constexpr int kTextDrive = 219;
constexpr int kTextStart = 220;

// "E:\" for every removable drive; A and B are never cards.
void FillDrives(QComboBox* list) {
    const VolumeTable& volumes = SystemVolumes();
    // Letters start at C, so A and B are never offered; each removable letter becomes one entry.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (volumes.TypeOf(letter) == DriveType::kRemovable) {
            // The item data keeps the bare "E:\" that Start reads back, while only the shown text
            // gets the direction mark.
            const QString drive = QStringLiteral("%1:\\").arg(QChar::fromLatin1(letter));
            // The mark keeps "E:\" reading left to right in a right-to-left window.
            list->addItem(QChar(0x200E) + drive, drive);
        }
    }
    // With no removable drive the list stays empty, currentIndex stays -1, and Start returns at
    // once.
    if (list->count() > 0) {
        list->setCurrentIndex(0);
    }
}

}  // namespace

// Runs on the worker and passes the counts on to the window.
class CRepairDlg::Listener : public RepairListener {
public:
    explicit Listener(Job::Worker& worker) : worker_(worker) {}

    // Called on the worker: Report writes into the shared progress under the job's lock and asks
    // for at most one pending progress call, so a burst of reports shows only the latest state.
    void ScanFinished(size_t fileCount) override {
        worker_.Report([fileCount](RepairProgress& progress) { progress.files = fileCount; });
    }
    // Both values replace the earlier ones rather than add to them, so every report must carry
    // running totals.
    void FileExamined(size_t position, int added) override {
        worker_.Report([position, added](RepairProgress& progress) {
            progress.position = position;
            progress.added = added;
        });
    }

private:
    Job::Worker& worker_;
};

CRepairDlg::CRepairDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("repairDialog"));
    setWindowTitle(Lang(kTextRepairCaption));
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
    // A 0..0 range makes Qt draw a busy bar until a report gives the file count.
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

// The repair cannot be stopped: destroying the job waits for it.
CRepairDlg::~CRepairDlg() = default;

void CRepairDlg::Start() {
    // A click during a run, or one with no drive listed (index -1), does nothing.
    if (job_.Running() || drives_->currentIndex() < 0) {
        return;
    }
    const std::string drive = drives_->currentData().toString().toStdString();
    // Resolved on the UI thread and copied into the work lambda, so the worker reads no widget.
    const std::optional<std::string> root = NativeCardPath(drive, SystemVolumes());
    start_->setEnabled(false);
    // Back to a busy bar, since an earlier run left the bar full; the button stays disabled until
    // Finish enables it.
    progress_->setRange(0, 0);
    progress_->setVisible(true);
    status_->setText(RepairRunningText(0));
    job_.Start(
        [root](Job::Worker& worker) {
            // Without a card folder the work returns a default summary at once, and it reaches
            // Finish like any other result.
            if (!root) {
                return RepairSummary{};
            }
            // The listener lives on the worker's stack only for this call, and its reports go
            // through `worker`.
            Listener listener(worker);
            return RepairCallLog(std::filesystem::path(*root), &listener);
        },
        [this](const RepairProgress& progress) { ShowProgress(progress); },
        [this](const RepairSummary& summary, const RepairProgress& /*last*/) { Finish(summary); });
}

void CRepairDlg::ShowProgress(const RepairProgress& progress) {
    // Until ScanFinished reports, files is 0; ProgressMaximum and ProgressPosition map the size_t
    // counts onto the bar's int range.
    progress_->setRange(0, ProgressMaximum(progress.files));
    progress_->setValue(ProgressPosition(progress.position, progress.files));
    status_->setText(RepairRunningText(progress.added));
}

void CRepairDlg::Finish(const RepairSummary& summary) {
    // The bar is filled whatever the outcome; only the status text tells whether the repair
    // completed.
    const int maximum = ProgressMaximum(summary.files);
    progress_->setRange(0, maximum);
    progress_->setValue(maximum);
    status_->setText(RepairFinalText(summary));
    start_->setEnabled(true);
}

// In QDialog, Escape and the close button both end up in reject.
void CRepairDlg::reject() {
    // Closing mid-run would leave the card half written with nobody to report it.
    if (!job_.Running()) {
        QDialog::reject();
    }
}

}  // namespace orvix::gui
