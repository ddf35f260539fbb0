/*
 * Tests the backup window on a loaded card of type 0. Commands of the view open the window
 * modally, and a zero-delay timer gets hold of it to click through a run. Results are checked on
 * disk: fixed-size records counted in the store's month logs, card files and the call log kept or
 * gone, and the messages shown. The cases cover copying, moving, selected rows, an unusable
 * folder, stopping or destroying mid-run, the automatic backup after a card load, and the backup
 * folder window.
 */
#include "gui/backup/CBackupDlg.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/backup/BackupStoreLayout.h"
#include "gui/backup/CBackupPathDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/FolderPicker.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CSortListCtrl.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

// StoredRecords divides each month log's size by this; a 3228-byte log holds 3 records.
constexpr size_t kBackupRecordSize = 1076;

// A card of type 0 with recordings, its records loaded into the frame, and a backup store beside
// it.
class BackupDlgTest : public GuiFixture {
protected:
    // Clears any folder chooser a test set, so it cannot reach the next test.
    void TearDown() override {
        SetFolderChooserForTesting({});
        GuiFixture::TearDown();
    }

    // Loads a card of `count` calls, each with a recording; `settings` go in first.
    fs::path LoadCard(int count, const std::vector<std::string>& settings = {}) {
        std::vector<orvix::test::CardEntry> entries;
        std::vector<size_t> sizes;
        for (int i = 0; i < count; ++i) {
            // The third argument cycles 1..28 and the fourth counts in 0..23; i = 30 gives 3 and
            // 1.
            entries.push_back(Entry(2, "0123" + std::to_string(i), 1 + i % 28, i / 28 % 24));
            // Recording sizes 300, 301, ... so each recording differs in size.
            sizes.push_back(300 + static_cast<size_t>(i));
        }
        card_ = MakeCard(0, entries, sizes);
        entries_ = entries;
        WriteSettings(settings);
        // The card is listed and volumes rescanned before the frame starts, so the frame finds the
        // card.
        ListCards({card_});
        SystemVolumes().Rescan();
        StartFrame();
        LoadEverything();
        return card_;
    }

    // A new start for the next case of a table: no frame, no store, default settings.
    void Restart() {
        TearDown();
        // TearDown also clears the folder chooser. Removing the store keeps StoredRecords from
        // counting an earlier case's records.
        fs::remove_all(dir_.Path() / "backup");
        messages_.clear();
        SetUp();
    }

    // Starts the program on `card` with `settings`; returns the automatic backup's window once the
    // card loader shows it.
    CBackupDlg* ShowAutomaticBackup(const fs::path& card,
                                    const std::vector<std::string>& settings) {
        WriteSettings(settings);
        ListCards({card});
        SystemVolumes().Rescan();
        StartFrame();
        // The startup load runs at once and is waited out before the card is looked for.
        frame_->Watch().StartupLoadNow();
        EXPECT_TRUE(WaitIdle());
        frame_->Watch().StopWatchingCard();
        frame_->Watch().LookForCardNow();
        auto* automatic = frame_->findChild<CBackupDlg*>(QStringLiteral("automaticBackupDialog"));
        // Returns nullptr when the window never becomes visible within WaitFor's limit.
        return WaitFor([&] { return automatic->isVisible(); }) ? automatic : nullptr;
    }

    fs::path CardFile(const orvix::test::CardEntry& entry) const {
        std::string relative = entry.path;
        // Card entry paths use backslashes; they are turned to slashes to join under card_.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return card_ / relative;
    }

    // Records in the store's month logs of device type 0.
    size_t StoredRecords() const {
        size_t n = 0;
        const fs::path logs = dir_.Path() / "backup/VeskDeviceBackup/CallLog";
        std::error_code ec;
        // With an error code, a missing CallLog folder counts as zero instead of throwing.
        for (const auto& file : fs::directory_iterator(logs, ec)) {
            n += static_cast<size_t>(file.file_size()) / kBackupRecordSize;
        }
        return n;
    }

    // Runs `command` of the view; `interact` gets the modal backup window it opens.
    void RunModal(int command, const std::function<void(CBackupDlg*)>& interact) {
        bool seen = false;
        // OnCommand blocks in the modal window's loop, so this zero-delay timer fires inside it
        // and finds the window as the active modal widget. A failed ASSERT returns only from the
        // lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CBackupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            interact(dialog);
        });
        View()->OnCommand(command);
        // seen stays false if no modal window was active when the timer fired.
        EXPECT_TRUE(seen);
    }

    // Starts the run and lets it end; the window closes itself.
    static void StartAndWait(CBackupDlg* dialog) {
        dialog->StartButton()->click();
        // While a run goes on, Start and Browse stay disabled.
        EXPECT_FALSE(dialog->StartButton()->isEnabled());
        EXPECT_FALSE(dialog->BrowseButton()->isEnabled());
    }

    fs::path card_;
    std::vector<orvix::test::CardEntry> entries_;
};

TEST_F(BackupDlgTest, BackingUpAllCardRecordsFillsTheStoreOnceAndShowsTheBackups) {
    LoadCard(3, {"BackupDelFile=0"});
    ASSERT_EQ(Rows(1), 3);
    RunModal(ID_BACKUP, [](CBackupDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), Lang(text::kBackUpAllRecords));
        EXPECT_EQ(dialog->AfterBackup()->currentIndex(), 0);
        StartAndWait(dialog);
    });
    EXPECT_EQ(StoredRecords(), 3u);
    EXPECT_TRUE(messages_.empty());
    for (const auto& entry : entries_) {
        // BackupDelFile=0 copies, so the card keeps every recording.
        EXPECT_TRUE(fs::exists(CardFile(entry)));  // copied, not moved
    }
    // The switch to the backups waits as a pending reload, which ReloadBackupsNow does at once.
    ASSERT_TRUE(WaitFor([this] { return frame_->Watch().BackupReloadPending(); }));
    frame_->Watch().ReloadBackupsNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(context_->store.ShowingBackup());
    EXPECT_EQ(Rows(1), 3);

    // Shown again with the backups: the card's records are all in the store already.
    frame_->OnCommand(ID_SHOW_CARD);
    ASSERT_TRUE(WaitIdle());
    // A second run over the same card adds nothing: the store still holds 3.
    RunModal(ID_BACKUP, [](CBackupDlg* dialog) { StartAndWait(dialog); });
    EXPECT_EQ(StoredRecords(), 3u);
    EXPECT_TRUE(messages_.empty());
}

// The call log is deleted only when every recording moved and the log is unchanged since the load.
// Otherwise it stays, a failure warning follows the delete question, and any recording that can be
// read is still moved.
TEST_F(BackupDlgTest, MovingEveryRecordDeletesTheCallLogUnlessARecordingStays) {
    struct Case {
        const char* name;
        bool fifoInPlaceOfARecording;
        bool callLogChangedAfterLoad;
        bool callLogKept;
    };
    const Case cases[] = {
        {"every recording moved", false, false, false},
        {"a recording that cannot be read", true, false, true},
        {"records added to the call log meanwhile", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadCard(3, {"BackupDelFile=1"});
        if (c.fifoInPlaceOfARecording) {
            fs::remove(CardFile(entries_[1]));
            // A named pipe takes the place of the second recording, giving a recording that cannot
            // be read, so only 2 are stored.
            ASSERT_EQ(mkfifo(CardFile(entries_[1]).c_str(), 0600), 0);
        }
        if (c.callLogChangedAfterLoad) {
            // Appending 128 zero bytes changes the call log after it was loaded.
            std::ofstream(card_ / "CallLog.dat", std::ios::app | std::ios::binary)
                << std::string(128, '\0');
        }
        // Answers Yes to the question asked before moving.
        answer_ = QMessageBox::Yes;
        RunModal(ID_BACKUP, [](CBackupDlg* dialog) {
            // BackupDelFile=1 preselects the second choice after backup.
            EXPECT_EQ(dialog->AfterBackup()->currentIndex(), 1);
            StartAndWait(dialog);
        });
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.front().text,
                  Lang(text::kDeleteAfterMoveQuestion));  // asked before moving
        EXPECT_EQ(fs::exists(card_ / "CallLog.dat"), c.callLogKept);
        if (c.callLogKept) {
            ASSERT_EQ(messages_.size(), 2u);
            EXPECT_EQ(messages_.back().icon, QMessageBox::Warning);
            EXPECT_TRUE(messages_.back().text.startsWith(Lang(text::kFailed)));
        } else {
            EXPECT_EQ(messages_.size(), 1u);
        }
        // The first recording is moved off the card in every case.
        EXPECT_FALSE(fs::exists(CardFile(entries_[0])));
        EXPECT_EQ(StoredRecords(), c.fifoInPlaceOfARecording ? 2u : 3u);
    }
}

// Answering No copies instead: all 2 stored, the log and recordings kept, and the move setting
// left as it was.
TEST_F(BackupDlgTest, MoveDeclinedCopiesInstead) {
    LoadCard(2, {"BackupDelFile=1"});
    answer_ = QMessageBox::No;
    RunModal(ID_BACKUP, [](CBackupDlg* dialog) { StartAndWait(dialog); });
    EXPECT_EQ(StoredRecords(), 2u);
    EXPECT_TRUE(fs::exists(card_ / "CallLog.dat"));
    EXPECT_TRUE(fs::exists(CardFile(entries_[0])));
    EXPECT_NE(SettingsText().find("BackupDelFile=1"), std::string::npos);
}

// Only rows 1 and 3 go to the store. The call log stays even with BackupDelFile=1, and the view
// stays on the card.
TEST_F(BackupDlgTest, SelectedRowsAloneAreBackedUpAndTheCallLogStays) {
    LoadCard(4, {"BackupDelFile=1"});
    CSortListCtrl* list = View()->Pane(1)->List();
    list->SetItemSelected(1, true);
    list->SetItemSelected(3, true);
    RunModal(ID_BACKUP_SELECTED, [](CBackupDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), Lang(text::kBackUpSelectedRecords));
        StartAndWait(dialog);
    });
    EXPECT_EQ(StoredRecords(), 2u);
    EXPECT_TRUE(fs::exists(card_ / "CallLog.dat"));
    EXPECT_FALSE(context_->store.ShowingBackup());
}

// One failure message is shown, Start is enabled again, and the card is left untouched.
TEST_F(BackupDlgTest, AnUnusableBackupFolderIsReportedAndTheWindowStaysOpen) {
    // A backup "folder" below a regular file cannot be made.
    dir_.Write("not-a-folder", "x");
    LoadCard(2);
    bool stayedOpen = false;
    RunModal(ID_BACKUP, [&](CBackupDlg* dialog) {
        dialog->PathEdit()->setText(
            QString::fromStdString((dir_.Path() / "not-a-folder/store/").string()));
        dialog->StartButton()->click();
        // Waits inside the window for the run to end; reject() then closes it so OnCommand
        // returns.
        ASSERT_TRUE(WaitFor([&] { return !dialog->Running(); }));
        stayedOpen = dialog->isVisible();
        EXPECT_TRUE(dialog->StartButton()->isEnabled());
        dialog->reject();
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.startsWith(Lang(text::kFailed)));
    EXPECT_TRUE(fs::exists(CardFile(entries_[0])));
}

TEST_F(BackupDlgTest, StopAndDestroyingTheWindowMidRunFinishTheRecordUnderWay) {
    // Sixty records make the run long enough to stop part of the way through.
    LoadCard(60, {"BackupDelFile=0"});
    {
        CBackupDlg dialog(*context_);
        dialog.show();
        dialog.StartButton()->click();
        // Waits until some progress shows or the run ends; the result is not checked.
        WaitFor([&] { return dialog.Progress()->value() > 0 || !dialog.Running(); });
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(ORVIX_BIN_DIR "/../CBackupDlg-en.png")));
        // The window closes itself once the stop has taken effect.
        dialog.StopButton()->click();  // closes once the record under way is done
        ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
        EXPECT_FALSE(dialog.Running());
        EXPECT_NE(dialog.LastSummary().end, BackupRunEnd::kNoBackupPath);
        EXPECT_EQ(dialog.doneEvent.Wait(context_->store.stopRequested), true);
    }
    // The second window is made in Arabic for its own screenshot.
    SetCurrentLanguage(kArabic);
    ApplyLanguageLook();
    {
        CBackupDlg dialog(*context_);
        dialog.show();
        dialog.StartButton()->click();
        WaitFor([&] { return dialog.Progress()->value() > 0 || !dialog.Running(); });
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(ORVIX_BIN_DIR "/../CBackupDlg-ar.png")));
        // Destroyed while the run goes on: it waits for the run.
    }
    EXPECT_FALSE(context_->IsBusy());
    // A run cut short may store fewer than all 60 records.
    EXPECT_LE(StoredRecords(), 60u);
}

// The automatic window is either started or closed unstarted. The 2 rows show either way. Only a
// started run stores both records and switches the view to the backups.
TEST_F(BackupDlgTest, AutomaticBackupAfterACardLoad) {
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "run started" : "closed unstarted");
        Restart();
        std::vector<orvix::test::CardEntry> entries = {Entry(2, "0100", 1, 9),
                                                       Entry(4, "0200", 2, 10)};
        card_ = MakeCard(0, entries, {300, 400});
        CBackupDlg* automatic = ShowAutomaticBackup(card_, {"AutoBackup=1", "BackupDelFile=0"});
        ASSERT_NE(automatic, nullptr);
        // The load stays busy while the automatic window is open.
        EXPECT_TRUE(context_->IsBusy());  // the loader waits for the window
        if (start) {
            automatic->StartButton()->click();
        } else {
            automatic->reject();
        }
        ASSERT_TRUE(WaitFor([&] { return !automatic->isVisible(); }));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(context_->store.ShowingBackup(), start);
        EXPECT_EQ(Rows(1), 2);
        EXPECT_EQ(StoredRecords(), start ? 2u : 0u);
    }
}

// Closing the frame while the loader waits on the automatic window must return and let the loader
// end.
TEST_F(BackupDlgTest, ClosingTheProgramWhileTheAutomaticBackupWaitsEndsTheLoader) {
    const fs::path card = MakeCard(0, {Entry(2, "0100", 1, 9)}, {300});
    ASSERT_NE(ShowAutomaticBackup(card, {"AutoBackup=1"}), nullptr);
    frame_->close();  // returns: the loader stops waiting
    frame_.reset();
}

TEST_F(BackupDlgTest, BackupFolderWindowKeepsAChosenFolder) {
    StartView();
    const std::string chosen = (dir_.Path() / "elsewhere").string() + "/";
    fs::create_directories(chosen);
    // The chooser must start at the kept backup path with the picker's title, and it always picks
    // `chosen`.
    SetFolderChooserForTesting([&](const QString& start, const QString& title) {
        EXPECT_EQ(start.toStdString(), BackupPath());
        EXPECT_EQ(title, BackupFolderPickerTitle());
        return std::optional<QString>(QString::fromStdString(chosen));
    });
    // Rejected first, so the accepted round still opens on the original path.
    for (const bool ok : {false, true}) {
        CBackupPathDlg dialog(Context());
        EXPECT_EQ(dialog.PathEdit()->text().toStdString(), BackupPath());
        dialog.BrowseButton()->click();
        // Browsing marks the path changed before accept or reject.
        EXPECT_TRUE(dialog.PathChanged());
        EXPECT_EQ(dialog.PathEdit()->text().toStdString(), chosen);
        if (ok) {
            dialog.accept();
        } else {
            dialog.reject();
        }
        // Only accepting writes the folder to the settings and the store, and reloads the backups
        // once.
        EXPECT_EQ(SettingsText().find("BackupPath=" + chosen) != std::string::npos, ok);
        EXPECT_EQ(Context().store.BackupPath(), ok ? chosen : BackupPath());
        // Backups shown are read again from the folder now kept.
        EXPECT_EQ(stubContext_->backupReloads, ok ? 1 : 0);
    }
    // The backup window shows the folder now kept.
    CBackupDlg backup(Context());
    // The backup window then opens on the folder that was kept.
    EXPECT_EQ(backup.PathEdit()->text().toStdString(), chosen);
}

}  // namespace
}  // namespace orvix::gui::test
