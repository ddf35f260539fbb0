// The WAV export window and its command: what it lists, what the export writes (read back by sox),
// how failures show, and that closing it mid-export waits for the worker.
#include "gui/audio/CExportWavDlg.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/WavConversion.h"
#include "core/audio/WavExportRun.h"
#include "gui/base/CommandIds.h"
#include "gui/base/FolderPicker.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/RecordRowFormat.h"
#include "support/audio/PeerDecoders.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"
#include "tools/DemoCardWriter.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

QString StatusText(ExportStatus status) {
    return QString::fromStdString(ExportStatusText(status));
}

class ExportWavDlgTest : public GuiFixture {
protected:
    void TearDown() override {
        SetFolderChooserForTesting({});
        GuiFixture::TearDown();
    }

    // Two seconds of a tone as an .xtr recording of `formatTag` in the recordings folder.
    fs::path WriteRecording(const std::string& name, int32_t formatTag) const {
        const std::vector<int16_t> pcm = orvix::test::Tone(440.0, 16000);
        std::string audio;
        switch (formatTag) {
            case 49:
                audio = orvix::test::EncodeGsmFrames(pcm);
                break;
            case 17:
                audio = orvix::test::EncodeImaAdpcm(pcm);
                break;
            case 7:
                audio = orvix::test::EncodeMuLaw(pcm);
                break;
            default:
                audio = orvix::test::EncodeALaw(pcm);
                break;
        }
        return dir_.Write(fs::path("recordings") / name, orvix::test::MakeXtr(audio, formatTag));
    }

    std::unique_ptr<CExportWavDlg> OpenDialog(const std::vector<fs::path>& files) const {
        auto dialog = std::make_unique<CExportWavDlg>();
        dialog->show();
        for (const fs::path& file : files) {
            dialog->AddFile(QString::fromStdString(file.string()));
        }
        return dialog;
    }

    static QStringList Column(const CExportWavDlg& dialog, int column) {
        QStringList texts;
        for (int row = 0; row < dialog.FileList()->GetItemCount(); ++row) {
            texts << dialog.FileList()->GetItemText(row, column);
        }
        return texts;
    }

    // Starts the export and waits until the window has closed itself.
    static bool ExportAll(CExportWavDlg& dialog) {
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        return WaitFor([&dialog] { return !dialog.isVisible(); });
    }

    // A folder inside a regular file: nothing can be created there, not even by root.
    std::string UnwritableFolder() const {
        return dir_.Write("blocker", "x").string() + "/export/";
    }

    std::string ExportFolder() const {
        fs::create_directories(dir_.Path() / "export");
        return (dir_.Path() / "export").string() + "/";
    }
};

TEST_F(ExportWavDlgTest, ExportsEachRecordingIntoAWavFileThatSoxReads) {
    if (!orvix::test::HaveProgram("sox")) {
        GTEST_SKIP() << "sox is not installed";
    }
    struct Case {
        fs::path source;
        const char* wav;  // nullptr: nothing is written
        ExportStatus status;
        size_t samples;
    };
    const std::vector<Case> cases = {
        {WriteRecording("gsm.xtr", 49), "gsm.wav", ExportStatus::kConverted, 16000},
        // 32 units of 505 samples: the last unit carries the tone's tail and silence.
        {WriteRecording("ima.xtr", 17), "ima.wav", ExportStatus::kConverted, 16160},
        {WriteRecording("mulaw.xtr", 7), "mulaw.wav", ExportStatus::kConverted, 16000},
        {WriteRecording("alaw.xtr", 6), nullptr, ExportStatus::kOtherFormat, 0},
        {dir_.Write("recordings/short.xtr", std::string(1440 + 32, '\0')), nullptr,
         ExportStatus::kTooSmall, 0},
        {dir_.Path() / "recordings/missing.xtr", nullptr, ExportStatus::kSourceNotOpenable, 0},
        // The card of a listed record taken out: its drive letter names no volume any more.
        {"Z:\\RECORD\\202405\\gone.xtr", nullptr, ExportStatus::kSourceNotOpenable, 0},
    };
    WriteSettings({"ExportPath=" + ExportFolder()});
    std::vector<fs::path> files;
    for (const Case& c : cases) {
        files.push_back(c.source);
    }
    files.push_back(dir_.Write("recordings/recorder.wav", orvix::test::WavStubBytes(600)));
    auto dialog = OpenDialog(files);
    ASSERT_EQ(dialog->FileList()->GetItemCount(), static_cast<int>(cases.size()));

    ASSERT_TRUE(ExportAll(*dialog));

    EXPECT_FALSE(dialog->Running());
    EXPECT_EQ(dialog->Progress()->value(), static_cast<int>(cases.size()));
    const QStringList statuses = Column(*dialog, 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.source.string());
        EXPECT_EQ(statuses[static_cast<int>(i)], StatusText(c.status));
        if (c.wav == nullptr) {
            continue;
        }
        const auto pcm = orvix::test::SoxDecode(dir_.Path() / "export" / c.wav);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->size(), c.samples);
    }
    // Only the converted recordings leave a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path() / "export"), {}), 3);
}

TEST_F(ExportWavDlgTest, AnUnwritableFolderFailsEveryRowAndStillEnds) {
    WriteSettings({"ExportPath=" + UnwritableFolder()});
    auto dialog = OpenDialog(
        {WriteRecording("a.xtr", 49), WriteRecording("b.xtr", 17), WriteRecording("c.xtr", 7)});

    ASSERT_TRUE(ExportAll(*dialog));

    const QString failed = StatusText(ExportStatus::kNotWritable);
    EXPECT_EQ(Column(*dialog, 1), QStringList({failed, failed, failed}));
}

TEST_F(ExportWavDlgTest, TheFolderStartsAtHomeAndKeepsTheChosenOne) {
    std::vector<QString> asked;
    std::optional<QString> answer;
    SetFolderChooserForTesting([&](const QString& start, const QString& /*title*/) {
        asked.push_back(start);
        return answer;
    });
    auto dialog = OpenDialog({});
    const QString home = QDir::homePath() + QLatin1Char('/');
    EXPECT_EQ(dialog->Folder()->text(), home);

    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);  // cancelled
    EXPECT_EQ(dialog->Folder()->text(), home);
    EXPECT_EQ(GetSettingString("ExportPath"), "");

    const std::string chosen = ExportFolder();
    answer = QString::fromStdString(chosen);
    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->Folder()->text().toStdString(), chosen);
    EXPECT_EQ(GetSettingString("ExportPath"), chosen);

    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(asked, (std::vector<QString>{home, home, QString::fromStdString(chosen)}));
}

// However the window goes away mid-export, the worker stops after its current file and is waited
// for; rows cannot be added and start does nothing while it runs. Clean under ASan and TSan.
TEST_F(ExportWavDlgTest, ClosingDuringAnExportStopsAndWaitsForIt) {
    WriteSettings({"ExportPath=" + ExportFolder()});
    const fs::path source = WriteRecording("long.xtr", 49);
    const std::vector<fs::path> files(300, source);
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<CExportWavDlg>&)>>>
        ways = {
            {"close button", [](auto& d) { QTest::mouseClick(d->CloseButton(), Qt::LeftButton); }},
            {"escape", [](auto& d) { QTest::keyClick(d.get(), Qt::Key_Escape); }},
            {"close box", [](auto& d) { d->close(); }},
            {"destroyed", [](auto& d) { d.reset(); }},
        };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        auto dialog = OpenDialog(files);
        dialog->Start();
        ASSERT_TRUE(dialog->Running());
        EXPECT_FALSE(dialog->StartButton()->isEnabled());
        dialog->AddFile(QString::fromStdString(source.string()));
        EXPECT_EQ(dialog->FileList()->GetItemCount(), 300);
        dialog->Start();  // nothing: already running

        closeIt(dialog);
        QApplication::processEvents();  // whatever the worker left queued
        if (!dialog) {
            continue;
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->Running());
        EXPECT_TRUE(Column(*dialog, 1).contains(QString()));  // stopped before the end
    }
}

TEST_F(ExportWavDlgTest, ScreenshotsInEnglishAndArabic) {
    WriteSettings({"ExportPath=" + ExportFolder()});
    const std::vector<fs::path> files = {WriteRecording("20240506-0930-13800138000-I.xtr", 49),
                                         WriteRecording("20240506-1012-02088881234-O.xtr", 7),
                                         dir_.Path() / "recordings/missing.xtr",
                                         WriteRecording("20240507-0815-13912345678-I.xtr", 17)};
    for (const auto& [language, name] : {std::pair{kEnglish, "en"}, std::pair{kArabic, "ar"}}) {
        SetCurrentLanguage(language);
        ApplyLanguageLook();
        auto dialog = OpenDialog(files);
        QImage shot;
        QObject::connect(dialog.get(), &QDialog::finished,
                         [&shot, &dialog] { shot = dialog->grab().toImage(); });
        ASSERT_TRUE(ExportAll(*dialog));
        const QString path = QStringLiteral(ORVIX_BIN_DIR "/../CExportWavDlg-%1.png").arg(name);
        EXPECT_TRUE(shot.save(path));
        EXPECT_EQ(dialog->layoutDirection(),
                  language == kArabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// A device type 1 card: the command lists the .xtr recordings of the selected rows, in row order;
// the recorder's .wav files give no row. The stored card paths reach the recordings.
TEST_F(ExportWavDlgTest, TheCommandListsTheSelectedRowsRecordings) {
    const fs::path card = dir_.Path() / "demo";
    orvix::test::WriteDemoCard(card, 1);
    WriteSettings({"ExportPath=" + ExportFolder()});
    ListCards({card});
    StartFrame();
    LoadEverything();
    ASSERT_EQ(context_->store.devType, 1);

    auto hasExportItem = [this](int pane) {
        std::unique_ptr<QMenu> menu(View()->Pane(pane)->BuildContextMenu(nullptr));
        for (QAction* action : menu->actions()) {
            if (QMenu* sub = action->menu()) {
                for (QAction* item : sub->actions()) {
                    if (item->data().toInt() == ID_EXPORT_WAV) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasExportItem(1));
    EXPECT_TRUE(hasExportItem(10));

    View()->ShowPane(1);
    CSortListCtrl* list = View()->Pane(1)->List();
    QStringList expected;
    for (int row = 0; row < list->GetItemCount(); row += 2) {
        list->SetItemSelected(row, true);
        const QString path = list->GetItemText(row, kColPath);
        if (path.contains(QLatin1String(".xtr"))) {
            expected << path;
        }
    }
    ASSERT_FALSE(expected.isEmpty());

    QStringList listed;
    QStringList statuses;
    QTimer::singleShot(0, [&] {
        auto* dialog = frame_->findChild<CExportWavDlg*>();
        ASSERT_NE(dialog, nullptr);
        if (!WaitFor([&] { return dialog->FileList()->GetItemCount() > 0; })) {
            ADD_FAILURE() << "no rows were listed";
            dialog->reject();
            return;
        }
        listed = Column(*dialog, 0);
        QObject::connect(dialog, &QDialog::finished,
                         [&statuses, dialog] { statuses = Column(*dialog, 1); });
        QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    });
    View()->OnCommand(ID_EXPORT_WAV);  // returns when the export has closed the window

    EXPECT_EQ(listed, expected);
    ASSERT_EQ(statuses.size(), expected.size());
    int converted = 0;
    for (int row = 0; row < statuses.size(); ++row) {
        if (statuses[row] == StatusText(ExportStatus::kConverted)) {
            ++converted;
            const std::string name = MakeExportName(expected[row].toStdString(), ExportFolder());
            EXPECT_TRUE(fs::is_regular_file(name)) << name;
        } else {
            EXPECT_EQ(statuses[row], QString()) << "only A-law recordings are left as they are";
        }
    }
    EXPECT_GT(converted, 0);
    EXPECT_EQ(frame_->findChild<CExportWavDlg*>(), nullptr);
}

}  // namespace
}  // namespace orvix::gui::test
