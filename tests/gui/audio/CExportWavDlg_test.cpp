// The WAV export window and its command: what it lists, what the export writes (read back by sox),
// how failures show (the window stays with them until closed), and that closing it mid-export
// waits for the worker.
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

    // Starts the export and waits until it has ended.
    static bool ExportAll(CExportWavDlg& dialog) {
        QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
        return WaitFor(
            [&dialog] { return !dialog.Running() && dialog.StartButton()->isEnabled(); });
    }

    // A folder inside a regular file: nothing can be created there, not even by root.
    std::string UnwritableFolder() const {
        return dir_.Write("blocker", "x").string() + "/export/";
    }

    void ExportFromTheCommand(int devType);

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
        {WriteRecording("alaw.xtr", 6), "alaw.wav", ExportStatus::kConverted, 16000},
        {dir_.Write("recordings/short.xtr", std::string(1440 + 32, '\0')), nullptr,
         ExportStatus::kTooSmall, 0},
        {dir_.Write("recordings/blip.xtr", orvix::test::MakeXtr(std::string(330, '\xd0'), 49)),
         nullptr, ExportStatus::kUnderASecond, 0},
        {dir_.Write("recordings/odd.xtr", orvix::test::MakeXtr(std::string(8000, '\x55'), 85)),
         nullptr, ExportStatus::kOtherFormat, 0},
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path() / "export"), {}), 4);
    // Every failure says why; the window stays with the statuses until the user closes it.
    for (const QString& status : statuses) {
        EXPECT_FALSE(status.isEmpty());
    }
    QTest::qWait(100);
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

// A folder named without a separator at its end (a hand-edited ExportPath) takes the files.
TEST_F(ExportWavDlgTest, AFolderWithoutTrailingSeparatorTakesTheFiles) {
    std::string folder = ExportFolder();
    folder.pop_back();
    WriteSettings({"ExportPath=" + folder});
    auto dialog = OpenDialog({WriteRecording("a.xtr", 7)});
    ASSERT_TRUE(ExportAll(*dialog));
    EXPECT_EQ(Column(*dialog, 1), QStringList({StatusText(ExportStatus::kConverted)}));
    EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "export/a.wav"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "exporta.wav"));
}

TEST_F(ExportWavDlgTest, AnUnwritableFolderFailsEveryRowAndShowsIt) {
    WriteSettings({"ExportPath=" + UnwritableFolder()});
    auto dialog = OpenDialog(
        {WriteRecording("a.xtr", 49), WriteRecording("b.xtr", 17), WriteRecording("c.xtr", 7)});

    ASSERT_TRUE(ExportAll(*dialog));

    const QString failed = StatusText(ExportStatus::kNotWritable);
    EXPECT_EQ(Column(*dialog, 1), QStringList({failed, failed, failed}));
    EXPECT_TRUE(dialog->isVisible());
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
        ASSERT_TRUE(ExportAll(*dialog));
        const QImage shot = dialog->grab().toImage();
        const QString path = QStringLiteral(ORVIX_BIN_DIR "/../CExportWavDlg-%1.png").arg(name);
        EXPECT_TRUE(shot.save(path));
        EXPECT_EQ(dialog->layoutDirection(),
                  language == kArabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// Either device type: the context menus offer the command (an Orvix card's .xtr files play
// nowhere else); it lists the .xtr recordings of the selected rows, in row order; the recorder's
// .wav files give no row. The stored card paths reach the recordings, every coding converts, and
// the window stays until closed.
void ExportWavDlgTest::ExportFromTheCommand(int devType) {
    const fs::path card = dir_.Path() / "demo";
    orvix::test::WriteDemoCard(card, devType);
    WriteSettings({"ExportPath=" + ExportFolder()});
    ListCards({card});
    StartFrame();
    LoadEverything();
    ASSERT_EQ(context_->store.DevType(), devType);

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
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = frame_->findChild<CExportWavDlg*>();
        ASSERT_NE(dialog, nullptr);
        if (!WaitFor([&] { return dialog->FileList()->GetItemCount() > 0; })) {
            ADD_FAILURE() << "no rows were listed";
            dialog->reject();
            return;
        }
        listed = Column(*dialog, 0);
        const bool ended = ExportAll(*dialog);
        statuses = Column(*dialog, 1);
        stayed = ended && dialog->isVisible();
        QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    });
    View()->OnCommand(ID_EXPORT_WAV);  // returns when the window has been closed

    EXPECT_TRUE(stayed);
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(statuses.size(), expected.size());
    for (int row = 0; row < statuses.size(); ++row) {
        EXPECT_EQ(statuses[row], StatusText(ExportStatus::kConverted))
            << expected[row].toStdString();
        const std::string name = MakeExportName(expected[row].toStdString(), ExportFolder());
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
    }
    EXPECT_EQ(frame_->findChild<CExportWavDlg*>(), nullptr);
}

TEST_F(ExportWavDlgTest, TheCommandListsTheSelectedRowsRecordingsOfAnOrvixCard) {
    ExportFromTheCommand(0);
}

TEST_F(ExportWavDlgTest, TheCommandListsTheSelectedRowsRecordingsOfATandroCard) {
    ExportFromTheCommand(1);
}

}  // namespace
}  // namespace orvix::gui::test
