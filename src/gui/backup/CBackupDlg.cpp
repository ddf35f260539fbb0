/*
 * Builds the backup window and runs RunBackup() on a BackgroundJob worker, started from Start()
 * with three callbacks. These are the work on the worker, ShowProgress() for each report, and
 * Finish() on the UI thread at the end. Listener turns the run's events into changes to a shared
 * BackupProgress through the worker's Report. While a run goes on, the view context counts the
 * window as a list reader; Finish() or the destructor ends that count. accept() and reject()
 * refuse to close during a run: reject() requests a stop instead, Finish() closes afterwards, and
 * every close signals doneEvent.
 */
#include "gui/backup/CBackupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "core/backup/BackupSource.h"
#include "core/settings/Settings.h"
#include "gui/backup/BackupTexts.h"
#include "gui/backup/CBackupPathDlg.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/ProgressScale.h"
#include "gui/base/StopFlag.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// These are language text ids for the window's labels, combo items and buttons.
constexpr int kTextCaptionAll = 99;
constexpr int kTextCaptionSelected = 194;
constexpr int kTextFolder = 100;
constexpr int kTextCurrentFile = 101;
constexpr int kTextProgress = 102;
constexpr int kTextStart = 103;
constexpr int kTextAfterBackup = 134;
constexpr int kTextMove = 135;
constexpr int kTextCopy = 136;
constexpr int kTextStop = 137;
constexpr int kTextAutoBackup = 138;
constexpr int kTextMoveQuestion = 140;

// This is the index of the move item in the after-backup combo. Index 0 is copy, matching the
// order in which Build() adds the items.
constexpr int kMoveItem = 1;

// Uses plain text so that a label is never read as rich text.
QLabel* PlainLabel(int text, QWidget* parent) {
    auto* label = new QLabel(Lang(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Runs on the worker and passes the run's figures on to the window.
class CBackupDlg::Listener : public BackupRunListener {
public:
    explicit Listener(Job::Worker& worker) : worker_(worker) {}

    // The folder is shown in the current-file field until RunStarted clears it.
    void WaitingForLock(const std::string& folder) override {
        worker_.Report([&folder](BackupProgress& progress) { progress.waitingFor = folder; });
    }
    void RunStarted(size_t recordCount) override {
        worker_.Report([recordCount](BackupProgress& progress) {
            progress.waitingFor.clear();
            progress.recordCount = recordCount;
        });
    }
    void RecordStarting(size_t position) override {
        worker_.Report([position](BackupProgress& progress) { progress.position = position; });
    }
    void DestinationChosen(const std::string& nativePath) override {
        worker_.Report(
            [&nativePath](BackupProgress& progress) { progress.destination = nativePath; });
    }
    void RecordFinished(const BackupRecordResult& result) override {
        // Keeps only records that were not done. Deleted records are passed over, as
        // BackupProblemText also does.
        if (result.Done() || result.outcome == BackupOutcome::kDeletedRecord) {
            return;
        }
        worker_.Report([&result](BackupProgress& progress) {
            // Keeps at most the first kNamedFailures records; BackupProblemText counts the rest
            // from the summary.
            if (progress.failures.size() < kNamedFailures) {
                progress.failures.push_back(result);
            }
        });
    }

private:
    Job::Worker& worker_;
};

CBackupDlg::CBackupDlg(ViewContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    Build();
}

CBackupDlg::CBackupDlg(ViewContext& context, CSortListCtrl* sourceList, QWidget* parent)
    : QDialog(parent), context_(context), sourceList_(sourceList), selectedOnly_(true) {
    Build();
}

CBackupDlg::~CBackupDlg() {
    // Running() is read before Cancel() ends the run. A run cancelled here never reaches Finish(),
    // so the list reader count that Start() raised is lowered here instead.
    const bool running = job_.Running();
    job_.Cancel();
    if (running) {
        context_.RemoveListReader();
    }
}

void CBackupDlg::Build() {
    setObjectName(selectedOnly_ ? QStringLiteral("backupSelectedDialog")
                                : QStringLiteral("backupDialog"));
    setWindowTitle(Lang(selectedOnly_ ? kTextCaptionSelected : kTextCaptionAll));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setReadOnly(true);
    // Paths read left to right in a right-to-left window too.
    path_->setLayoutDirection(Qt::LeftToRight);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setAutoDefault(false);
    grid->addWidget(PlainLabel(kTextFolder, this), 0, 0);
    grid->addWidget(path_, 0, 1);
    grid->addWidget(browse_, 0, 2);

    currentFile_ = new QLineEdit(this);
    currentFile_->setObjectName(QStringLiteral("currentFile"));
    currentFile_->setReadOnly(true);
    currentFile_->setLayoutDirection(Qt::LeftToRight);
    grid->addWidget(PlainLabel(kTextCurrentFile, this), 1, 0);
    grid->addWidget(currentFile_, 1, 1, 1, 2);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 0 shows a busy bar until the run reports its record count.
    progress_->setRange(0, 0);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    grid->addWidget(PlainLabel(kTextProgress, this), 2, 0);
    grid->addWidget(progress_, 2, 1, 1, 2);

    afterBackup_ = new QComboBox(this);
    afterBackup_->setObjectName(QStringLiteral("afterBackup"));
    afterBackup_->addItem(Lang(kTextCopy));
    afterBackup_->addItem(Lang(kTextMove));
    grid->addWidget(PlainLabel(kTextAfterBackup, this), 3, 0);
    grid->addWidget(afterBackup_, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    autoBackup_ = new QCheckBox(Lang(kTextAutoBackup), this);
    autoBackup_->setObjectName(QStringLiteral("autoBackup"));
    layout->addWidget(autoBackup_);

    stop_ = new QPushButton(Lang(kTextStop), this);
    stop_->setObjectName(QStringLiteral("stop"));
    stop_->setAutoDefault(false);
    start_ = new QPushButton(Lang(kTextStart), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(stop_);
    buttons->addWidget(start_);
    layout->addLayout(buttons);

    connect(browse_, &QPushButton::clicked, this, &CBackupDlg::Browse);
    // activated fires only on a user's choice, so setting the index in code saves nothing.
    connect(afterBackup_, &QComboBox::activated, this,
            [](int index) { WriteSettingInt("BackupDelFile", index); });
    connect(autoBackup_, &QCheckBox::clicked, this,
            [](bool checked) { WriteSettingInt("AutoBackup", checked ? 1 : 0); });
    connect(stop_, &QPushButton::clicked, this, &CBackupDlg::Stop);
    connect(start_, &QPushButton::clicked, this, &CBackupDlg::Start);

    path_->setText(SettingText("BackupPath"));
    // A missing setting selects nothing.
    const int afterBackup = GetSettingInt("BackupDelFile");
    // Only 0 and kMoveItem are items. Any other stored value leaves the combo with no current item
    // (-1).
    afterBackup_->setCurrentIndex(afterBackup == 0 || afterBackup == kMoveItem ? afterBackup : -1);
    autoBackup_->setChecked(GetSettingInt("AutoBackup") == 1);
    setMinimumWidth(520);
}

void CBackupDlg::ShowForAutomaticBackup() {
    // A run already under way keeps its window as it is.
    if (job_.Running()) {
        return;
    }
    // The folder may have changed since the window was built, so it is read again, and the bar
    // goes back to busy.
    path_->setText(SettingText("BackupPath"));
    currentFile_->clear();
    progress_->setRange(0, 0);
    progress_->setValue(0);
    // The window is shown without a modal loop; the card loader learns that it closed through
    // doneEvent.
    show();
    raise();
    activateWindow();
}

void CBackupDlg::Browse() {
    CBackupPathDlg pathDialog(context_, this);
    // The path dialog saves the folder itself on OK, so the field just rereads the setting.
    if (pathDialog.exec() == QDialog::Accepted) {
        path_->setText(SettingText("BackupPath"));
    }
}

void CBackupDlg::ShowRunning(bool running) {
    start_->setEnabled(!running);
    browse_->setEnabled(!running);
    afterBackup_->setEnabled(!running);
    autoBackup_->setEnabled(!running);
    // Stop stays enabled in both states, which undoes reject() disabling it while a stop was
    // pending.
    stop_->setEnabled(true);
}

void CBackupDlg::Start() {
    if (job_.Running()) {
        return;
    }
    // Answering anything but yes switches the combo to copy, so this run copies. The signal
    // blocker keeps any slot from reacting to that switch.
    if (afterBackup_->currentIndex() == kMoveItem) {
        const auto answer =
            ShowMessage(this, {QMessageBox::Information, Lang(kTextAfterBackup),
                               Lang(kTextMoveQuestion), QMessageBox::Yes | QMessageBox::No});
        if (answer != QMessageBox::Yes) {
            const QSignalBlocker quiet(afterBackup_);
            afterBackup_->setCurrentIndex(0);
        }
    }
    RecordStore& store = context_.store;
    BackupRunSettings settings;
    settings.backupPath = path_->text().toStdString();
    settings.devType = store.DevType();
    settings.move = afterBackup_->currentIndex() == kMoveItem;
    settings.cardLogPath = store.cardLogPath;
    settings.backupRecords = &store.backupRecords;
    // The selected rows are turned into record pointers here on the UI thread, before the worker
    // starts.
    std::vector<CallRecord*> selected;
    if (selectedOnly_) {
        if (sourceList_ != nullptr) {
            for (int row : sourceList_->GetSelectedRows()) {
                selected.push_back(sourceList_->EditableRecordAt(row));
            }
        }
    } else {
        // Only a run over all card records passes the card log as read; a run over selected rows
        // leaves it unset.
        settings.cardLogAsRead = store.CardLogAsRead();
    }

    ShowRunning(true);
    // Set before the run starts, so the automatic backup reads it as started once doneEvent is
    // signalled, however the run ends.
    runStarted = 1;
    closeWhenStopped_ = false;
    currentFile_->clear();
    progress_->setRange(0, 0);
    // Nothing may rebuild the lists the run reads while it runs: timers wait, commands refuse.
    context_.AddListReader();
    job_.Start(
        [this, settings = std::move(settings),
         selected = std::move(selected)](Job::Worker& worker) {
            // RunBackup receives a stop flag tied to the worker's stop token, which reject()
            // requests through RequestStop().
            const StopFlag<bool> stop(worker.StopToken());
            Listener listener(worker);
            if (selectedOnly_) {
                RecordPointersSource source(selected);
                return RunBackup(settings, source, &stop.Flag(), &listener);
            }
            // The full run reads the store's card records directly; AddListReader() above keeps
            // them from being rebuilt meanwhile.
            CardRecordsSource source(context_.store.cardRecords);
            return RunBackup(settings, source, &stop.Flag(), &listener);
        },
        [this](const BackupProgress& progress) { ShowProgress(progress); },
        [this](const BackupRunSummary& summary, const BackupProgress& progress) {
            Finish(summary, progress);
        });
}

void CBackupDlg::ShowProgress(const BackupProgress& progress) {
    // While the run waits for a folder's lock, the field names that folder and the bar is left
    // unchanged.
    if (!progress.waitingFor.empty()) {
        currentFile_->setText(QString::fromStdString(progress.waitingFor));
        return;
    }
    // A count of 0 leaves the bar busy. Otherwise ProgressMaximum and ProgressPosition map the
    // count and position onto the bar's range.
    if (const size_t count = progress.recordCount; count > 0) {
        progress_->setRange(0, ProgressMaximum(count));
        progress_->setValue(ProgressPosition(progress.position, count));
    }
    currentFile_->setText(QString::fromStdString(progress.destination));
}

void CBackupDlg::Finish(const BackupRunSummary& summary, const BackupProgress& progress) {
    lastSummary_ = summary;
    // Balances the AddListReader() call in Start().
    context_.RemoveListReader();
    ShowRunning(false);
    if (const size_t count = progress.recordCount; count > 0) {
        progress_->setRange(0, ProgressMaximum(count));
        // The bar ends at the summary's record total rather than at the last reported position.
        progress_->setValue(ProgressPosition(lastSummary_.records, count));
    }
    const QString problem = BackupProblemText(lastSummary_, progress.failures);
    if (!problem.isEmpty()) {
        ShowMessage(this, {QMessageBox::Warning, windowTitle(), problem, QMessageBox::Ok});
    }
    const BackupRunEnd end = lastSummary_.end;
    // A pending stop or cancel closes with reject(), which now finds no run and signals doneEvent.
    // A run that ended as completed or stopped closes with accept().
    if (closeWhenStopped_) {
        reject();
    } else if (end == BackupRunEnd::kCompleted || end == BackupRunEnd::kStopped) {
        accept();
    }
    // A folder that cannot be used leaves the window open to choose another.
}

void CBackupDlg::Stop() {
    // reject() both stops a run and closes the window.
    reject();
}

void CBackupDlg::accept() {
    // Refused while a run goes on, so the window never closes over a live run.
    if (job_.Running()) {
        return;
    }
    // Signalled before closing, so the card loader waiting on it goes on and reads runStarted.
    doneEvent.Signal();
    QDialog::accept();
}

void CBackupDlg::reject() {
    // Escape and the window's close button come here too, through QDialog.
    if (job_.Running()) {
        // Closes once the record under way is finished (Finish()).
        job_.RequestStop();
        closeWhenStopped_ = true;
        stop_->setEnabled(false);
        return;
    }
    doneEvent.Signal();
    QDialog::reject();
}

}  // namespace orvix::gui
