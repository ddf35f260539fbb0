/*
 * Drives a full CMainFrame through GuiFixture. MakeCard and ListCards make a card folder visible,
 * StartFrame builds the window, and LoadEverything or WaitIdle waits until the loader has
 * finished. Assertions then read the panes through View and Rows(category), the status bar slots,
 * the menu actions and the saved settings text. The card must be listed before the frame starts or
 * before LookForCardNow, because the card watch only finds cards that are already listed. The
 * tests cover how records reach their category panes, the start of a second program instance, the
 * status bar texts, language switching including right-to-left layout, falling back to backups
 * when the card goes away, saving column widths, and menu toggles.
 */
#include "gui/app/CMainFrame.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTreeWidget>

#include "core/store/CardCallLog.h"
#include "gui/app/COrvixApp.h"
#include "gui/app/SingleInstanceLock.h"
#include "gui/app/StatusTexts.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

using orvix::test::CardEntry;

// One call of every type, a marked missed call and a marked record of an unknown type.
std::vector<CardEntry> EveryType() {
    // Nine records with call types 2 to 9. The last two entries pass two extra arguments, which
    // produce the marked records.
    return {Entry(2, "13800138000", 1, 9),
            Entry(3, "13800138001", 2, 9),
            Entry(4, "13800138002", 3, 9),
            Entry(5, "NOTE", 4, 9),
            Entry(6, "MEMO", 5, 9),
            Entry(7, "TRIG", 6, 9),
            Entry(8, "13800138006", 7, 9),
            Entry(3, "13800138007", 8, 9, 0, 1),
            Entry(9, "13800138008", 9, 9, 0, 1)};
}

class MainFrameTest : public GuiFixture {};

TEST_F(MainFrameTest, CardRecordsReachThePanesOfTheirCategories) {
    // The first recording is 6000 bytes: 2 seconds in the list, and it exists.
    const auto card = MakeCard(0, EveryType(), {6000});
    // The card is listed before the frame starts, so the first load reads it rather than the
    // backups.
    ListCards({card});
    StartFrame();
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Orvix Call Manager  1.0.0.17 20110810"));
    LoadEverything();

    // The store holds all nine records, yet the all-records pane shows only eight. The type-9
    // record lands in neither category 9 nor category 10.
    EXPECT_EQ(context_->store.cardRecords.Count(), 9u);
    EXPECT_FALSE(context_->store.ShowingBackup());
    const std::pair<int, int> expected[] = {{1, 8}, {2, 1}, {3, 3}, {4, 2}, {5, 1},
                                            {6, 1}, {7, 2}, {8, 2}, {9, 0}, {10, 0}};
    // Each pair is a category and the number of rows its pane must show.
    for (const auto& [category, rows] : expected) {
        EXPECT_EQ(Rows(category), rows) << "category " << category;
    }
    EXPECT_EQ(View()->CurrentPage(), 1);
    // The status slot shows the category name, a colon, two spaces and the row count.
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kAllRecords) + QStringLiteral(":  8"));
    EXPECT_FALSE(frame_->ProgressDialog()->isVisible());

    CSortListCtrl* all = View()->Pane(1)->List();
    EXPECT_EQ(all->GetItemImage(0, kColExists), kImageRecordingExists);
    EXPECT_EQ(all->GetItemText(0, kColRecordLength), QStringLiteral("00:00:02"));
    // Row 1 has no recording file, so it has no image and its length column falls back to the
    // 00:01:04 from the card.
    EXPECT_EQ(all->GetItemImage(1, kColExists), -1);
    EXPECT_EQ(all->GetItemText(1, kColRecordLength), QStringLiteral("00:01:04"));  // card value
    EXPECT_EQ(all->GetItemText(0, kColType), Lang(text::kIncoming));
    // The number text keeps a trailing space exactly as the pane formats it.
    EXPECT_EQ(all->GetItemText(0, kColNumber), QStringLiteral("13800138000 "));
    EXPECT_EQ(all->GetItemText(3, kColNumber), QString());  // a note shows no number
    EXPECT_EQ(all->GetItemText(3, kColCallLength), QStringLiteral("00:01:05"));
}

TEST_F(MainFrameTest, SecondStartOfTheProgramEndsAtOnce) {
    const QString program = QStringLiteral(ORVIX_BIN_DIR "/orvix");
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the program is not built";
    }
    // While this test process holds the single-instance lock, the newly started program must exit
    // normally with code 0 within five seconds.
    SingleInstanceLock first;
    ASSERT_TRUE(first.TryAcquire());
    QProcess second;
    second.setProgram(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start();
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    first.Release();
}

TEST_F(MainFrameTest, StatusBarTexts) {
    // 3584 MB free: 3.50 GB; 256.00 hours on device type 0, 637.16 on device type 1.
    const uint64_t free = 3584ull << 20;
    const QString type0 = DiskStatusText(false, free, 0);
    EXPECT_TRUE(type0.contains(QStringLiteral(": 3.50GB, "))) << type0.toStdString();
    EXPECT_TRUE(type0.contains(QStringLiteral(": 256.00"))) << type0.toStdString();
    EXPECT_TRUE(DiskStatusText(false, free, 1).contains(QStringLiteral(": 637.16")));
    // With the first argument true, 5 << 40 bytes is shown as 5.00TB and 100 << 20 bytes as
    // 100.00MB. With no free space known, the text reads 0.00MB after the storage and PC-backup
    // prefix.
    EXPECT_TRUE(DiskStatusText(true, 5ull << 40, 0).contains(QStringLiteral(": 5.00TB")));
    EXPECT_TRUE(DiskStatusText(true, 100ull << 20, 0).contains(QStringLiteral(": 100.00MB")));
    const QString unknown = DiskStatusText(true, std::nullopt, 0);
    EXPECT_TRUE(unknown.startsWith(Lang(text::kStorage) + QStringLiteral(": ") +
                                   Lang(text::kPCBackup) + QStringLiteral("(")));
    EXPECT_TRUE(unknown.contains(QStringLiteral(": 0.00MB, "))) << unknown.toStdString();

    // Categories with a name and a count show both. Category 0 on device type 1 shows Tandro, 11
    // and 12 show their page names without a count, and 13 gives an empty string.
    EXPECT_EQ(CategoryStatusText(5, 12, 0),
              Lang(text::kTriggeredRecordings) + QStringLiteral(":  12"));
    EXPECT_EQ(CategoryStatusText(0, 0, 1), QStringLiteral("Tandro"));
    EXPECT_EQ(CategoryStatusText(11, 0, 0), Lang(text::kDeviceManagement));
    EXPECT_EQ(CategoryStatusText(12, 3, 0), Lang(text::kStatistics));  // the statistics page
    EXPECT_EQ(CategoryStatusText(13, 3, 0), QString());

    StartFrame();
    EXPECT_EQ(frame_->StatusText(1), Lang(text::kDeviceNotConnected));
    // A second argument of 1 sets slot 1 to connected.
    frame_->OnDeviceNotify(0, 1);
    EXPECT_EQ(frame_->StatusText(1), Lang(text::kDeviceConnected));
    frame_->OnDeviceNotify(0, 2);  // anything but 1 is a disconnection
    EXPECT_EQ(frame_->StatusText(1), Lang(text::kDeviceNotConnected));
    View()->ShowPane(0);
    // Showing pane 0 on device type 0 puts Orvix in the category slot.
    EXPECT_EQ(frame_->StatusText(3), QStringLiteral("Orvix"));
}

TEST_F(MainFrameTest, LanguageSwitchRetextsMenusColumnsAndTreeAndMirrorsForArabic) {
    StartFrame();
    const std::string before = SettingsText();
    // The settings text is compared before and after, which proves that choosing the language
    // already in use writes nothing.
    frame_->OnCommand(ID_LANG_ENGLISH);  // the current language: nothing happens
    EXPECT_EQ(SettingsText(), before);

    frame_->OnCommand(ID_LANG_SIMPLIFIED);
    EXPECT_EQ(CurrentLanguage(), kSimplified);
    EXPECT_NE(Lang(text::kFile), QString());
    EXPECT_EQ(frame_->menuBar()->actions().at(0)->text(),
              Lang(text::kFile) + QStringLiteral("(&F)"));
    EXPECT_EQ(frame_->ActionFor(ID_APP_EXIT)->text(), Lang(text::kExit) + QStringLiteral("(&X)"));
    EXPECT_EQ(View()->Pane(7)->List()->GetColumnHeaderText(3), Lang(text::kStartTime));
    EXPECT_EQ(View()->TreePane()->NodeOf(2)->text(0), Lang(text::kOutgoingCalls));
    // Simplified Chinese is stored as Language=0.
    EXPECT_NE(SettingsText().find("Language=0"), std::string::npos);
    // Menu check marks are only brought up to date by UpdateMenuChecks, so it must run before the
    // check states are read.
    frame_->UpdateMenuChecks();
    EXPECT_TRUE(frame_->ActionFor(ID_LANG_SIMPLIFIED)->isChecked());
    EXPECT_FALSE(frame_->ActionFor(ID_LANG_ENGLISH)->isChecked());

    frame_->OnCommand(ID_LANG_ARABIC);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // The layout direction change only moves widgets once events are processed, so the positions
    // are measured after this call.
    QApplication::processEvents();
    // The tree sits on the right, the lists to its left.
    EXPECT_GT(View()->TreePane()->mapTo(View(), QPoint()).x(),
              View()->Pane(1)->mapTo(View(), QPoint()).x());
    EXPECT_EQ(View()->TreePane()->width(), 260);

    // While the loader is marked busy, the language command only shows one please-wait message.
    // The language stays Arabic.
    context_->store.MarkLoaderBusy();  // a load runs: the command only tells so
    frame_->OnCommand(ID_LANG_ENGLISH);
    context_->store.MarkLoaderIdle();
    EXPECT_EQ(CurrentLanguage(), kArabic);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, Lang(text::kRecordsAreBeingLoadedPlease));
    EXPECT_EQ(messages_[0].caption, Lang(text::kPleaseWait));
}

TEST_F(MainFrameTest, RemovingTheCardBringsBackTheBackups) {
    std::vector<CallRecord> backups;
    backups.reserve(3);
    for (int i = 0; i < 3; ++i) {
        backups.push_back(orvix::test::MakeBackupRecord(i, 4, u"/nowhere/b.wav"));
    }
    // Three type-4 backup records for August 2011 are what the frame shows while no card is
    // present.
    WriteBackupLog(0, 201108, backups);
    const auto card = MakeCard(0, EveryType());
    StartFrame();
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(context_->store.ShowingBackup());
    EXPECT_EQ(Rows(2), 3);

    ListCards({card});
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(context_->store.ShowingBackup());
    EXPECT_EQ(Rows(1), 8);
    EXPECT_EQ(Rows(2), 1);

    // With the card gone, the frame switches straight to backups, clears the card drive and only
    // schedules the reload. ReloadBackupsNow runs it without waiting for the timer.
    ListCards({});
    frame_->Watch().LookForCardNow();  // the card is gone: panes emptied, backups reloaded soon
    EXPECT_TRUE(context_->store.ShowingBackup());
    EXPECT_EQ(context_->store.CardDrive(), 0);
    EXPECT_TRUE(frame_->Watch().BackupReloadPending());
    frame_->Watch().ReloadBackupsNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Rows(1), 3);
    EXPECT_EQ(Rows(2), 3);
    EXPECT_EQ(Rows(3), 0);
}

TEST_F(MainFrameTest, ClosingSavesTheColumnWidthsOfTheFirstList) {
    StartFrame();
    EXPECT_EQ(SettingsText().find("ListWndColumn"), std::string::npos);
    View()->Pane(1)->List()->SetColumnWidth(3, 211);
    // Destroying the frame before reading the settings makes sure the close-time save has been
    // written.
    frame_->close();
    frame_.reset();
    const std::string text = SettingsText();
    for (int column = 1; column <= 9; ++column) {
        // The keys are numbered from 1, so the width set on column index 3 is saved as
        // ListWndColumn4. The hidden remark column is saved with width 0.
        EXPECT_NE(text.find("ListWndColumn" + std::to_string(column) + "="), std::string::npos);
    }
    EXPECT_NE(text.find("ListWndColumn4=211"), std::string::npos);
    EXPECT_NE(text.find("ListWndColumn8=0"), std::string::npos);  // remark column hidden
}

TEST_F(MainFrameTest, AutomaticBackupToggleAndViewChecks) {
    StartFrame();
    frame_->UpdateMenuChecks();
    // Each toggle of AutoBackup writes the new value at once: 0 after the first, 1 after the
    // second.
    EXPECT_TRUE(frame_->ActionFor(ID_AUTO_BACKUP)->isChecked());  // missing counts as set
    frame_->OnCommand(ID_AUTO_BACKUP);
    EXPECT_NE(SettingsText().find("AutoBackup=0"), std::string::npos);
    frame_->OnCommand(ID_AUTO_BACKUP);
    EXPECT_NE(SettingsText().find("AutoBackup=1"), std::string::npos);
    EXPECT_TRUE(frame_->ActionFor(ID_SHOW_BACKUP_0)->isChecked());
    // Showing backups of type 1 switches the store to device type 1, saves DevType=1, renames the
    // tree root to Tandro and schedules a backup reload.
    frame_->OnCommand(ID_SHOW_BACKUP_1);
    EXPECT_EQ(context_->store.DevType(), 1);
    EXPECT_TRUE(frame_->ActionFor(ID_SHOW_BACKUP_1)->isChecked());
    EXPECT_NE(SettingsText().find("DevType=1"), std::string::npos);
    EXPECT_EQ(View()->TreePane()->NodeOf(0)->text(0), QStringLiteral("Tandro"));
    EXPECT_TRUE(frame_->Watch().BackupReloadPending());
    // The frame registers the card repair and the backup folder itself.
    EXPECT_TRUE(frame_->ActionFor(ID_BACKUP_FOLDER)->isVisible());
    EXPECT_TRUE(frame_->ActionFor(ID_REPAIR_DATABASE)->isVisible());
}

}  // namespace
}  // namespace orvix::gui::test
