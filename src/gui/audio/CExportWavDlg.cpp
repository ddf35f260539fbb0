#include "gui/audio/CExportWavDlg.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/audio/WavExportRun.h"
#include "core/settings/Settings.h"
#include "core/store/RecordingLocation.h"
#include "gui/base/FolderPicker.h"
#include "gui/base/LangText.h"
#include "gui/base/StopFlag.h"
#include "gui/views/CSortListCtrl.h"

namespace orvix::gui {

namespace {

constexpr int kTextCaption = 197;
constexpr int kTextFilesGroup = 198;
constexpr int kTextStart = 199;
constexpr int kTextClose = 200;
constexpr int kTextSourceColumn = 201;
constexpr int kTextStatusColumn = 202;
constexpr int kTextSaveTo = 205;
constexpr int kTextTargetGroup = 206;

constexpr int kColSource = 0;
constexpr int kColStatus = 1;
constexpr int kSourceColumnWidth = 500;
constexpr int kStatusColumnWidth = 100;

constexpr const char* kExportPathKey = "ExportPath";

// The saved export folder, or the home folder before the user has picked one.
QString StartFolder() {
    const QString saved = SettingText(kExportPathKey);
    return saved.isEmpty() ? QDir::homePath() + QLatin1Char('/') : saved;
}

int StatusColumnWidth(const QFontMetrics& metrics) {
    int width = kStatusColumnWidth;
    for (ExportStatus status :
         {ExportStatus::kConverted, ExportStatus::kSourceNotOpenable, ExportStatus::kTooSmall,
          ExportStatus::kOutOfMemory, ExportStatus::kNotWritable, ExportStatus::kOtherFormat,
          ExportStatus::kUnderASecond}) {
        const QString text = QString::fromStdString(ExportStatusText(status));
        width = std::max(width, metrics.horizontalAdvance(text) + 16);
    }
    return width;
}

// Rows hold the paths the records store: a card record names its recording by drive letter, a
// backup record by where the copy was made. An absolute path not found that way (an imported
// record's file) is read where it is; anything else is nowhere here and fails as not openable,
// never looked up relative to the working folder.
std::vector<std::string> RecordingFiles(const std::vector<std::string>& stored,
                                        const std::string& backupPath) {
    std::vector<std::string> files;
    files.reserve(stored.size());
    for (const std::string& path : stored) {
        if (std::optional<std::string> located = LocateRecording(path, backupPath)) {
            files.push_back(std::move(*located));
        } else if (std::filesystem::path(path).is_absolute()) {
            files.push_back(path);
        } else {
            files.emplace_back();
        }
    }
    return files;
}

}  // namespace

CExportWavDlg::CExportWavDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("exportWavDialog"));
    setWindowTitle(Lang(kTextCaption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* targetGroup = new QGroupBox(Lang(kTextTargetGroup), this);
    auto* targetRow = new QHBoxLayout(targetGroup);
    auto* saveTo = new QLabel(Lang(kTextSaveTo), targetGroup);
    saveTo->setTextFormat(Qt::PlainText);
    folder_ = new QLineEdit(StartFolder(), targetGroup);
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setReadOnly(true);
    // A path reads left to right in every language.
    folder_->setLayoutDirection(Qt::LeftToRight);
    saveTo->setBuddy(folder_);
    browse_ = new QPushButton(QStringLiteral("..."), targetGroup);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setAutoDefault(false);
    browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    targetRow->addWidget(saveTo);
    targetRow->addWidget(folder_, 1);
    targetRow->addWidget(browse_);
    layout->addWidget(targetGroup);

    auto* filesGroup = new QGroupBox(Lang(kTextFilesGroup), this);
    auto* filesLayout = new QVBoxLayout(filesGroup);
    fileList_ = new CSortListCtrl(filesGroup);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    fileList_->InsertColumn(kColSource, Lang(kTextSourceColumn), kSourceColumnWidth);
    fileList_->InsertColumn(kColStatus, Lang(kTextStatusColumn), kStatusColumnWidth);
    fileList_->SetColumnLeftToRight(kColSource, true);
    // Rows are worked through by position: sorting them mid-export would misplace the statuses.
    fileList_->GetHeaderCtrl()->setSectionsClickable(false);
    // A failure text is longer than the status column's first width; the column takes the rest.
    fileList_->GetHeaderCtrl()->setStretchLastSection(true);
    progress_ = new QProgressBar(filesGroup);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1);  // an empty range would animate as busy
    progress_->setValue(0);
    progress_->setTextVisible(false);
    filesLayout->addWidget(fileList_, 1);
    filesLayout->addWidget(progress_);
    layout->addWidget(filesGroup, 1);

    start_ = new QPushButton(Lang(kTextStart), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    close_ = new QPushButton(Lang(kTextClose), this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(start_);
    buttonRow->addWidget(close_);
    layout->addLayout(buttonRow);

    connect(browse_, &QPushButton::clicked, this, &CExportWavDlg::Browse);
    connect(start_, &QPushButton::clicked, this, &CExportWavDlg::Start);
    connect(close_, &QPushButton::clicked, this, &CExportWavDlg::reject);
    // Wide enough that the status column shows the longest status text whole.
    resize(kSourceColumnWidth + StatusColumnWidth(fileList_->fontMetrics()) + 80, 420);
}

// Destroying the job stops the export after the current file and waits for it.
CExportWavDlg::~CExportWavDlg() = default;

void CExportWavDlg::AddFile(const QString& path) {
    if (job_.Running() || !path.contains(QLatin1String(".xtr"))) {
        return;
    }
    fileList_->InsertItem(fileList_->GetItemCount(), path);
}

void CExportWavDlg::Browse() {
    const std::optional<QString> chosen = BrowseForFolder(this, StartFolder());
    if (chosen) {
        folder_->setText(*chosen);
        WriteSettingString(kExportPathKey, chosen->toStdString());
    }
}

void CExportWavDlg::Start() {
    if (job_.Running()) {
        return;
    }
    const int rows = fileList_->GetItemCount();
    std::vector<std::string> sources;
    sources.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        sources.push_back(fileList_->GetItemText(row, kColSource).toStdString());
    }
    start_->setEnabled(false);
    shownRows_ = 0;
    progress_->setRange(0, std::max(rows, 1));
    progress_->setValue(0);
    job_.Start(
        [this, sources = std::move(sources), folder = folder_->text().toStdString(),
         backupPath = GetSettingString("BackupPath")](Job::Worker& worker) {
            const StopFlag<int> stop(worker.StopToken());
            WavExportCallbacks callbacks;
            callbacks.progress = [&worker](size_t position) {
                worker.Report(
                    [position](ExportProgress& progress) { progress.position = position; });
            };
            callbacks.rowDone = [&worker](size_t row, const std::string& /*destination*/,
                                          ExportStatus status) {
                worker.Report([row, status](ExportProgress& progress) {
                    progress.doneRows.emplace_back(row, status);
                });
            };
            return RunWavExport(RecordingFiles(sources, backupPath), folder, decoder_, stop.Flag(),
                                callbacks);
        },
        [this](const ExportProgress& progress) { ShowProgress(progress); },
        [this](size_t /*handled*/, const ExportProgress& progress) { Finish(progress); });
}

void CExportWavDlg::ShowProgress(const ExportProgress& progress) {
    for (; shownRows_ < progress.doneRows.size(); ++shownRows_) {
        const auto& [row, status] = progress.doneRows[shownRows_];
        const QString text = QString::fromStdString(ExportStatusText(status));
        fileList_->SetItemText(static_cast<int>(row), kColStatus, text);
    }
    progress_->setValue(static_cast<int>(progress.position));
}

void CExportWavDlg::Finish(const ExportProgress& progress) {
    ShowProgress(progress);
    start_->setEnabled(true);
    // The window stays with every file's status, failures included, until the user closes it.
}

void CExportWavDlg::reject() {
    if (job_.Running()) {
        // Stops after the current file; the rows it has converted keep their statuses.
        job_.Cancel();
        ShowProgress(job_.LatestProgress());
        start_->setEnabled(true);
    }
    QDialog::reject();
}

}  // namespace orvix::gui
