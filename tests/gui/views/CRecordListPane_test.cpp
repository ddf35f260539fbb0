/*
 * Tests for the record list panes: the mark and delete commands and how they write the card log
 * and backup logs, plus the filter box, sorting, language refresh and background search texts. The
 * fixture builds a card through MakeCard, lists it, starts the frame and loads every record. Its
 * helpers then read single bytes of the card's 128-byte records, find the row that shows a given
 * record index, and map an entry to its recording file. Each test drives View()->OnCommand on a
 * selection. It checks the file bytes, the message boxes collected in messages_ (answered with
 * answer_) and the row counts per category through Rows.
 */
#include "gui/views/CRecordListPane.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "core/platform/FolderLock.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CQueryDlg.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

using orvix::test::CardEntry;
using orvix::test::ChangedOffsets;

class RecordCommandsTest : public GuiFixture {
protected:
    // Byte `offset` of card record `index` in the card's CallLog.dat.
    int CardByte(int index, int offset) const {
        // The log is read again on each call, so it shows writes made after loading. Records are
        // 128 bytes apart, so record 2 offset 3 is byte 2*128+3 = 259. at() throws on a short
        // file, so the test fails instead of reading past the end.
        const std::string log = dir_.Read(card_.lexically_relative(dir_.Path()) / "CallLog.dat");
        // The cast goes through uint8_t so that bytes above 127 come back as 128 to 255 and not as
        // negative values.
        return static_cast<uint8_t>(log.at(index * 128 + offset));
    }
    // Scans the pane's rows for the record index, not the row number. It returns -1 when the pane
    // has no row for that record, and tests rely on that to show a row has left. Rows without a
    // record are skipped.
    int RowOf(int category, int recordIndex) const {
        CSortListCtrl* list = View()->Pane(category)->List();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            auto* r = list->RecordAt(row);
            if (r != nullptr && r->index == recordIndex) {
                return row;
            }
        }
        return -1;
    }
    // The card must exist before it is listed and before the frame starts, or the load finds
    // nothing; sizes defaults to empty.
    void Load(const std::vector<CardEntry>& entries, const std::vector<size_t>& sizes = {}) {
        card_ = MakeCard(0, entries, sizes);
        ListCards({card_});
        StartFrame();
        LoadEverything();
    }
    // Entry paths use backslashes; they are turned into slashes so a path like x\y.wav joins as
    // card_/x/y.wav.
    std::filesystem::path Recording(const CardEntry& e) const {
        std::string relative = e.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return card_ / relative;
    }

    // Set only by Load; tests that write backup logs and start the frame themselves leave it
    // empty, so CardByte and Recording are not used there.
    std::filesystem::path card_;
};

TEST_F(RecordCommandsTest, MarkingInOnePaneShowsInTheOthersAndWritesTheCard) {
    // Record 1 is a missed call: listed in categories 1, 3 and 8.
    Load({Entry(2, "100", 1, 9), Entry(3, "200", 2, 9), Entry(4, "300", 3, 9)});
    // The selection is made in the pane that is shown, which here is the incoming list where the
    // missed call also appears.
    View()->ShowPane(3);
    CSortListCtrl* incoming = View()->Pane(3)->List();
    incoming->SetItemSelected(RowOf(3, 1), true);
    View()->OnCommand(ID_MARK);

    // Byte 3 of a card record holds the mark: 1 here, and back to 0 after the later unmark.
    EXPECT_EQ(CardByte(1, 3), 1);
    // Marking adds the record to the marked list (category 7), so one pane that had no row now has
    // one.
    EXPECT_EQ(Rows(7), 1);
    for (int category : {1, 3, 7, 8}) {
        EXPECT_EQ(View()->Pane(category)->List()->GetItemImage(RowOf(category, 1), kColMark),
                  kImageMarked)
            << "category " << category;
    }
    // Unmarked in the marked list: its row stays there, every other pane drops the mark.
    View()->ShowPane(7);
    View()->Pane(7)->List()->SetItemSelected(0, true);
    View()->OnCommand(ID_MARK);
    EXPECT_EQ(CardByte(1, 3), 0);
    EXPECT_EQ(Rows(7), 1);
    EXPECT_EQ(View()->Pane(7)->List()->GetItemImage(0, kColMark), -1);
    EXPECT_EQ(View()->Pane(1)->List()->GetItemImage(RowOf(1, 1), kColMark), -1);
    // Marked and unmarked again elsewhere: the marked list loses the row.
    View()->ShowPane(1);
    CSortListCtrl* all = View()->Pane(1)->List();
    all->clearSelection();
    all->SetItemSelected(RowOf(1, 1), true);
    View()->OnCommand(ID_MARK);
    View()->OnCommand(ID_MARK);
    EXPECT_EQ(Rows(7), 0);
}

TEST_F(RecordCommandsTest, ClickInTheMarkColumnTogglesEverySelectedRow) {
    Load({Entry(2, "100", 1, 9), Entry(2, "200", 2, 9), Entry(2, "300", 3, 9)});
    CSortListCtrl* all = View()->Pane(1)->List();
    all->selectAll();
    // Row 1's mark cell is clicked while all three rows are selected; the click must act on every
    // selected row, not just the one under the cursor.
    const QRect cell = all->visualRect(all->model()->index(1, kColMark));
    QTest::mouseClick(all->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The click is handled through the event loop, so the test waits up to 10 seconds for all
    // three rows to reach the marked list.
    ASSERT_TRUE(WaitFor([&] { return Rows(7) == 3; }, 10000));
    EXPECT_EQ(all->GetSelectedCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CardByte(i, 3), 1);
    }
}

TEST_F(RecordCommandsTest, DeleteSkipsMarkedRecordsAndWritesTheCard) {
    // The trailing 1 of the second entry makes it a marked record, which the delete further on
    // must leave alone.
    const std::vector<CardEntry> entries = {Entry(2, "100", 1, 9), Entry(2, "200", 2, 9, 0, 1),
                                            Entry(2, "300", 3, 9), Entry(2, "400", 4, 9)};
    // The first has a recording; the third's is already gone.
    Load(entries, {5000, 5000});
    ASSERT_TRUE(std::filesystem::exists(Recording(entries[0])));
    CSortListCtrl* all = View()->Pane(1)->List();
    for (int i = 0; i < 3; ++i) {
        all->SetItemSelected(RowOf(1, i), true);
    }

    // answer_ is the reply the fixture gives to question boxes; with No, the card and the rows
    // stay as they were.
    answer_ = QMessageBox::No;  // nothing changes
    View()->OnCommand(ID_DELETE);
    ASSERT_EQ(messages_.size(), 1u);
    // The question counts the three selected records, with "\r\n" between the count and the
    // question.
    EXPECT_EQ(messages_[0].text, Lang(text::kSelectedRecords) + QStringLiteral(" 3\r\n") +
                                     Lang(text::kDeleteRecordsQuestion));
    EXPECT_EQ(Rows(1), 4);
    // Byte 0 of a card record is 1 while the record is present and becomes 0 when it is deleted.
    EXPECT_EQ(CardByte(0, 0), 1);

    messages_.clear();
    answer_ = QMessageBox::Yes;
    View()->OnCommand(ID_DELETE);
    // Three boxes: the question, the note that marked records are kept, and the result.
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(messages_[1].text, Lang(text::kMarkedRecordsAreNotDeleted));
    // Records 0 and 2 are deleted and the marked record 1 is not, which gives "2" and "1".
    EXPECT_EQ(messages_[2].text, Lang(text::kDeleted) + QStringLiteral(" 2\r\n") +
                                     Lang(text::kNotDeleted) + QStringLiteral(" 1"));
    EXPECT_EQ(messages_[2].caption, Lang(text::kDelete));
    EXPECT_EQ(CardByte(0, 0), 0);
    EXPECT_EQ(CardByte(1, 0), 1);
    EXPECT_EQ(CardByte(2, 0), 0);
    EXPECT_EQ(CardByte(3, 0), 1);
    // The deleted record's recording goes with it; the marked record's recording stays.
    EXPECT_FALSE(std::filesystem::exists(Recording(entries[0])));
    EXPECT_TRUE(std::filesystem::exists(Recording(entries[1])));
    EXPECT_EQ(Rows(1), 2);
    // Status field 3 counts every record still listed: 4 - 2 = 2.
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kAllRecords) + QStringLiteral(":  2"));
    EXPECT_EQ(Rows(3), 2);  // every pane loses the rows of deleted records
}

TEST_F(RecordCommandsTest, DeletingABackupRecordTakesItsRowsOutOfEveryPane) {
    const auto store = dir_.Path() / "backup";
    std::filesystem::create_directories(store / "201108");
    const auto inside = store / "201108/a.wav";
    orvix::test::WriteFileBytes(inside, orvix::test::WavStubBytes(5000));
    const auto outside = dir_.Path() / "elsewhere.wav";  // named by a backup record, not ours
    orvix::test::WriteFileBytes(outside, "keep");
    std::vector<CallRecord> records = {orvix::test::MakeBackupRecord(0, 3, inside.u16string()),
                                       orvix::test::MakeBackupRecord(1, 3, outside.u16string())};
    WriteBackupLog(0, 201108, records);
    StartFrame();
    // No card is loaded here, so the backup log is loaded straight away and WaitIdle waits for the
    // loader to finish.
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Rows(8), 2);
    View()->ShowPane(8);
    View()->Pane(8)->List()->selectAll();
    View()->OnCommand(ID_DELETE);
    // One record is deleted; the other is not, because its recording lies outside the backup
    // folder; that reason is counted on its own line.
    EXPECT_EQ(messages_.back().text, Lang(text::kDeleted) + QStringLiteral(" 1\r\n") +
                                         Lang(text::kNotDeleted) + QStringLiteral(" 1\r\n") +
                                         Lang(text::kNotDeletedAsTheRecording) +
                                         QStringLiteral(" 1"));
    EXPECT_EQ(messages_.back().icon, QMessageBox::Warning);
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // The record whose recording lies outside stays in the store, and its file is untouched.
    EXPECT_EQ(context_->store.backupRecords.Count(), 1u);
    for (int category : {1, 3, 8}) {
        EXPECT_EQ(Rows(category), 1) << "category " << category;
    }
    const std::string log = dir_.Read("backup/VeskDeviceBackup/CallLog/201108CallLogBK.dat");
    // Backup records lie 1076 bytes apart and rawRecord starts 4 bytes into each, so 4 and 1076 +
    // 4 are rawRecord[0] of the first and second records.
    EXPECT_EQ(log.at(4), 0);         // rawRecord[0] of the deleted record
    EXPECT_EQ(log.at(1076 + 4), 1);  // the other one stays
}

// A delete or a mark that cannot be done is reported with its reason; the row and the recording
// stay.
TEST_F(RecordCommandsTest, FailedDeletesAndMarksSayWhyAndKeepTheirRows) {
    const std::vector<CardEntry> entries = {Entry(2, "100", 1, 9), Entry(2, "200", 2, 9)};
    Load(entries, {5000, 5000});
    const auto log = card_.lexically_relative(dir_.Path()) / "CallLog.dat";
    const std::string original = dir_.Read(log);
    // Rewritten since it was read: the other call lies at the first record's position.
    std::string swapped = original;
    // Swaps the first two 128-byte records in the file, so the position loaded as record 0 now
    // holds the other call.
    std::swap_ranges(swapped.begin(), swapped.begin() + 128, swapped.begin() + 128);
    dir_.Write(log, swapped);
    View()->Pane(1)->List()->SetItemSelected(RowOf(1, 0), true);

    // The delete has to see that the bytes at the record's position no longer match the loaded
    // call, and refuse with the NotDeletedAsTheCall reason.
    View()->OnCommand(ID_DELETE);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, Lang(text::kDeleted) + QStringLiteral(" 0\r\n") +
                                     Lang(text::kNotDeleted) + QStringLiteral(" 1\r\n") +
                                     Lang(text::kNotDeletedAsTheCall) + QStringLiteral(" 1"));
    EXPECT_EQ(messages_[1].icon, QMessageBox::Warning);
    // The file must be left byte for byte as swapped, and the recording and both rows stay.
    EXPECT_EQ(dir_.Read(log), swapped);
    EXPECT_TRUE(std::filesystem::exists(Recording(entries[0])));
    EXPECT_EQ(Rows(1), 2);
    EXPECT_NE(RowOf(3, 0), -1);

    // A backup or a repair holds the card.
    dir_.Write(log, original);
    // A second FolderLock held on the card stands for another run working on it; while it is held,
    // both delete and mark are refused.
    FolderLock otherRun;
    ASSERT_EQ(otherRun.TryLock(card_), FolderLock::Status::kLocked);
    messages_.clear();
    View()->OnCommand(ID_DELETE);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, Lang(text::kDeleted) + QStringLiteral(" 0\r\n") +
                                     Lang(text::kNotDeleted) + QStringLiteral(" 1\r\n") +
                                     Lang(text::kNotDeletedAsABackup) + QStringLiteral(" 1"));
    View()->OnCommand(ID_MARK);
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(messages_[2].text, Lang(text::kABackupOrARepair));
    EXPECT_EQ(messages_[2].icon, QMessageBox::Warning);
    // Neither refused command wrote anything.
    EXPECT_EQ(dir_.Read(log), original);
    EXPECT_EQ(Rows(1), 2);

    // Written once the other run has finished, and then said no more.
    otherRun.Unlock();
    messages_.clear();
    // With the lock gone, the mark goes through without a message and sets byte 3 of record 0.
    View()->OnCommand(ID_MARK);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(CardByte(0, 3), 1);
    swapped = dir_.Read(log);
    // Swaps the records again, this time starting from the file with the new mark, so the next
    // mark finds a different call at the record's position.
    std::swap_ranges(swapped.begin(), swapped.begin() + 128, swapped.begin() + 128);
    dir_.Write(log, swapped);
    View()->OnCommand(ID_MARK);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, Lang(text::kTheMarkCouldNotBe));
    // The failed mark reports TheMarkCouldNotBe and leaves the swapped file as it is.
    EXPECT_EQ(dir_.Read(log), swapped);
}

TEST_F(RecordCommandsTest, MarkAndDeleteWriteTheRecordsOwnBytesAmongMissedCalls) {
    // Every missed call names the card's root: the three share one path.
    std::vector<CardEntry> entries = {Entry(3, "100", 6, 9), Entry(2, "200", 10, 9),
                                      Entry(3, "300", 18, 9), Entry(3, "400", 20, 9)};
    // Clearing the path makes entries 0, 2 and 3 name the card's root, so the path alone cannot
    // tell these records apart.
    for (CardEntry* e : {&entries[0], &entries[2], &entries[3]}) {
        e->path.clear();
    }
    Load(entries);
    const auto log = card_.lexically_relative(dir_.Path()) / "CallLog.dat";
    const std::string before = dir_.Read(log);
    View()->ShowPane(8);
    View()->Pane(8)->List()->SetItemSelected(RowOf(8, 2), true);
    View()->OnCommand(ID_MARK);
    // Only record 2's mark byte changes, so the write found the record by its own position and not
    // by a matching path.
    EXPECT_EQ(ChangedOffsets(before, dir_.Read(log)), std::vector<size_t>{2 * 128 + 3});

    View()->Pane(8)->List()->clearSelection();
    View()->Pane(8)->List()->SetItemSelected(RowOf(8, 3), true);
    View()->OnCommand(ID_DELETE);
    // The delete only clears byte 0 of record 3; the mark from before stays the only other change.
    EXPECT_EQ(ChangedOffsets(before, dir_.Read(log)), (std::vector<size_t>{2 * 128 + 3, 3 * 128}));
    // Deleting a record whose path names the card's root must not remove the card folder.
    EXPECT_TRUE(std::filesystem::is_directory(card_));
}

TEST_F(RecordCommandsTest, BackupMarksAndDeletesLandOnTheRecordAmongLookAlikes) {
    // Missed calls backed up without recordings all name the card's root.
    std::vector<CallRecord> records = {orvix::test::MakeBackupRecord(0, 3, u"D:\\"),
                                       orvix::test::MakeBackupRecord(1, 3, u"D:\\"),
                                       orvix::test::MakeBackupRecord(2, 3, u"D:\\")};
    // Different days are the only thing that tells the three look-alike records apart.
    records[1].startTime.day = 18;
    records[2].startTime.day = 20;
    WriteBackupLog(0, 201108, records);
    const std::string file = "backup/VeskDeviceBackup/CallLog/201108CallLogBK.dat";
    const std::string before = dir_.Read(file);
    StartFrame();
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    View()->ShowPane(8);
    CSortListCtrl* missed = View()->Pane(8)->List();
    missed->SetItemSelected(RowOf(8, 1), true);
    View()->OnCommand(ID_MARK);
    // rawRecord[3] and marked of the second record.
    std::vector<size_t> expected = {1076 + 4 + 3, 1076 + 144};
    EXPECT_EQ(ChangedOffsets(before, dir_.Read(file)), expected);

    missed->clearSelection();
    missed->SetItemSelected(RowOf(8, 2), true);
    View()->OnCommand(ID_DELETE);
    // rawRecord[0] and valid of the third.
    expected.insert(expected.end(), {2 * 1076 + 4, 2 * 1076 + 132});
    EXPECT_EQ(ChangedOffsets(before, dir_.Read(file)), expected);
    ASSERT_EQ(context_->store.backupRecords.Count(), 2u);
    for (const auto& r : context_->store.backupRecords) {
        // The deleted record leaves the store, not just the rows.
        EXPECT_NE(r->index, 2);
    }
}

TEST_F(RecordCommandsTest, DeletedCardRecordsLeaveEveryPaneAndLaterQueries) {
    const std::vector<CardEntry> entries = {Entry(3, "100", 1, 9), Entry(2, "200", 2, 9)};
    Load(entries, {5000, 5000});
    CQueryDlg query(*context_, 1);
    for (const char* id : {"1048", "1049"}) {  // every record of every type
        query.findChild<QCheckBox*>(QString::fromLatin1(id))->setChecked(false);
    }
    // The search runs in the background; the test waits for it to end and for the loader to go
    // idle before counting rows in the query pane (category 9).
    query.Search();
    ASSERT_TRUE(WaitFor([&] { return !query.SearchRunning(); }));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Rows(9), 2);
    // Confirms the recording exists before the delete, so the later file check shows that the
    // delete removed it.
    ASSERT_EQ(View()->Pane(9)->List()->GetItemImage(RowOf(9, 0), kColExists),
              kImageRecordingExists);

    View()->ShowPane(8);
    View()->Pane(8)->List()->SetItemSelected(RowOf(8, 0), true);
    View()->OnCommand(ID_DELETE);
    EXPECT_FALSE(std::filesystem::exists(Recording(entries[0])));
    EXPECT_EQ(messages_.back().text, Lang(text::kDeleted) + QStringLiteral(" 1\r\n") +
                                         Lang(text::kNotDeleted) + QStringLiteral(" 0"));
    for (int category : {1, 3, 8, 9}) {
        // The deleted record's rows leave every category it was in, including the query results.
        EXPECT_EQ(RowOf(category, 0), -1) << "category " << category;
    }
    EXPECT_EQ(Rows(1), 1);
    // Running the same query again must not bring the deleted record back: one row is left, and it
    // is not record 0.
    query.Search();
    ASSERT_TRUE(WaitFor([&] { return !query.SearchRunning(); }));
    QApplication::processEvents();
    EXPECT_EQ(Rows(9), 1);
    EXPECT_EQ(RowOf(9, 0), -1);
}

TEST_F(RecordCommandsTest, RowsOfARecordingDeletedWithAnotherRecordNoLongerShowIt) {
    const auto store = dir_.Path() / "backup";
    const auto shared = store / "201108/a.wav";
    // Both backup records point at this one file.
    orvix::test::WriteFileBytes(shared, orvix::test::WavStubBytes(4096 * 10 + 60));
    std::vector<CallRecord> records = {orvix::test::MakeBackupRecord(0, 2, shared.u16string()),
                                       orvix::test::MakeBackupRecord(1, 2, shared.u16string())};
    records[0].recordSeconds = 3;
    records[1].recordSeconds = 4;
    WriteBackupLog(0, 201108, records);
    StartFrame();
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    CSortListCtrl* all = View()->Pane(1)->List();
    ASSERT_EQ(all->GetItemImage(RowOf(1, 1), kColExists), kImageRecordingExists);
    // While the file exists, the shown length is 00:00:10, which differs from either record's
    // recordSeconds, so it is not taken from that field.
    ASSERT_EQ(all->GetItemText(RowOf(1, 1), kColRecordLength).toStdString(), "00:00:10");

    all->SetItemSelected(RowOf(1, 0), true);
    View()->OnCommand(ID_DELETE);
    // Deleting record 0 removes the shared file.
    ASSERT_FALSE(std::filesystem::exists(shared));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Rows(1), 1);
    EXPECT_EQ(all->GetItemImage(RowOf(1, 1), kColExists), -1);
    // Record 1's row drops the exists image and falls back to its own recordSeconds, 4, shown as
    // 00:00:04.
    EXPECT_EQ(all->GetItemText(RowOf(1, 1), kColRecordLength).toStdString(), "00:00:04");
    EXPECT_EQ(View()->Pane(3)->List()->GetItemImage(RowOf(3, 1), kColExists), -1);
}

TEST_F(RecordCommandsTest, CommandsWaitWhileRecordsLoad) {
    Load({Entry(2, "100", 1, 9)});
    View()->Pane(1)->List()->SetItemSelected(0, true);
    // While the store's loader is marked busy, both commands must refuse; each one gives one
    // message.
    context_->store.MarkLoaderBusy();
    View()->OnCommand(ID_DELETE);
    View()->OnCommand(ID_MARK);
    context_->store.MarkLoaderIdle();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].text, Lang(text::kRecordsAreBeingLoadedPlease));
    // The card is unchanged: record 0 is still valid and still unmarked.
    EXPECT_EQ(CardByte(0, 0), 1);
    EXPECT_EQ(CardByte(0, 3), 0);
}

TEST_F(RecordCommandsTest, ContextMenuGraysRecordCommandsWithoutSelection) {
    Load({Entry(2, "100", 1, 9)});
    std::unique_ptr<QMenu> menu(View()->Pane(1)->BuildContextMenu(nullptr));
    std::map<int, bool> enabled;
    // Each action carries its command id in data(); separators have none and are skipped.
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            enabled[a->data().toInt()] = a->isEnabled();
        }
    }
    // Without a selection, commands that act on records are grayed, while query, refresh and a
    // full backup stay available.
    EXPECT_FALSE(enabled.at(ID_PLAY));
    EXPECT_FALSE(enabled.at(ID_DELETE));
    EXPECT_FALSE(enabled.at(ID_MARK));
    EXPECT_TRUE(enabled.at(ID_QUERY));
    EXPECT_TRUE(enabled.at(ID_REFRESH));
    EXPECT_TRUE(enabled.at(ID_BACKUP));
    EXPECT_FALSE(enabled.at(ID_BACKUP_SELECTED));
    View()->Pane(1)->List()->SetItemSelected(0, true);
    menu.reset(View()->Pane(1)->BuildContextMenu(nullptr));
    // Once a row is selected, the rebuilt menu enables its first action.
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
}

TEST_F(RecordCommandsTest, SortingTheListOrdersLongNumbersByValue) {
    Load({Entry(2, "13800138009", 1, 9), Entry(2, "9", 2, 9), Entry(2, "139000000001", 3, 9),
          Entry(2, "13800138001", 4, 9)});
    CSortListCtrl* all = View()->Pane(1)->List();
    // The number column is sorted by value, so 9 comes first and the 12-digit number last, with no
    // overflow between the 11-digit ones.
    all->OnColumnClick(kColNumber);
    QStringList numbers;
    for (int row = 0; row < all->GetItemCount(); ++row) {
        numbers << all->GetItemText(row, kColNumber).trimmed();
    }
    EXPECT_EQ(numbers, (QStringList{"9", "13800138001", "13800138009", "139000000001"}));
    all->OnColumnClick(kColStart);
    // A second click on the same column reverses it, so the record from the last entry (day 4)
    // comes first.
    all->OnColumnClick(kColStart);  // newest first
    EXPECT_EQ(all->RecordAt(0)->startTime.day, 4);
}

TEST_F(RecordCommandsTest, ALanguageChangeRetextsHeadingsAndEveryRowOfALongList) {
    StartFrame();
    CRecordListPane* pane = View()->Pane(1);
    std::vector<CallRecord*> records;
    for (int i = 0; i < 5000; ++i) {
        auto record = NewCallRecord();
        record->rawRecord[0] = 1;
        // The call type cycles through 2 to 8; because the list is unsorted, row r holds type 2 +
        // r % 7, which is what the final loop checks.
        record->callType = 2 + i % 7;
        records.push_back(&context_->store.backupRecords.Append(std::move(record)));
    }
    pane->AppendRecords(records);
    // The text of the last row in the old language, captured to show that the refresh really
    // changed it.
    const QString english = pane->List()->GetItemText(4999, kColType);
    SetCurrentLanguage(kSimplified);
    pane->RefreshTexts();
    EXPECT_EQ(pane->List()->GetColumnHeaderText(kColType), Lang(text::kCallType));
    EXPECT_NE(pane->List()->GetItemText(4999, kColType), english);
    // All 5000 rows must be retexted, not just the visible ones.
    for (int row = 0; row < pane->List()->GetItemCount(); ++row) {
        ASSERT_EQ(pane->List()->GetItemText(row, kColType),
                  Lang(CallTypeLookOf(2 + row % 7).textId))
            << row;
    }
}

TEST_F(RecordCommandsTest, FilterBoxKeepsMatchingRowsAndTheStatusBarCountsThem) {
    Load({Entry(2, "0049301234", 1, 9), Entry(3, "0301234", 2, 9), Entry(2, "555", 3, 9)});
    frame_->activateWindow();
    QApplication::setActiveWindow(frame_.get());
    // The frame must be the active window before key clicks can reach the focused list and the
    // filter box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    View()->ShowPane(1);
    CRecordListPane* pane = View()->Pane(1);
    pane->List()->setFocus();
    const int otherRows = Rows(3);

    // Ctrl+F in the list moves the focus to the filter box.
    QTest::keyClick(pane->List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pane->FilterBox()->hasFocus());
    QTest::keyClicks(pane->FilterBox(), "+4930-1");
    // Only the first number matches "+4930-1"; the status bar then shows shown rows out of all
    // rows.
    EXPECT_EQ(Rows(1), 1);
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kAllRecords) + QStringLiteral(":  1 / 3"));

    // Escape empties the box and brings every row back, and the count goes back to a single
    // figure.
    QTest::keyClick(pane->FilterBox(), Qt::Key_Escape);
    EXPECT_TRUE(pane->FilterBox()->text().isEmpty());
    EXPECT_EQ(Rows(1), 3);
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kAllRecords) + QStringLiteral(":  3"));

    QTest::keyClicks(pane->FilterBox(), "1234");
    // "1234" appears in both of the first two numbers.
    EXPECT_EQ(Rows(1), 2);
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kAllRecords) + QStringLiteral(":  2 / 3"));
    EXPECT_EQ(Rows(3), otherRows);  // the other lists keep every row
}

// The search texts are made in slices while the shown list is idle, so the first word typed only
// scans; a hidden list waits until it is shown, and a language change makes them anew.
TEST_F(RecordCommandsTest, SearchTextsAreMadeAheadWhileTheShownListIdles) {
    StartFrame();
    View()->ShowPane(1);
    CRecordListPane* shown = View()->Pane(1);
    CRecordListPane* hidden = View()->Pane(3);
    ASSERT_FALSE(hidden->isVisible());
    std::vector<CallRecord*> records;
    for (int i = 0; i < 3000; ++i) {
        auto record = NewCallRecord();
        record->rawRecord[0] = 1;
        record->callType = kCallIncoming;
        // A time of its own per record.
        record->startTime = {
            2026, 3, 0, 2, 0, static_cast<uint16_t>(i / 60), static_cast<uint16_t>(i % 60), 0};
        // Numbers run from 555 100000 to 555 102999, so each filter on record 2999's number
        // matches one row.
        SetFieldText(record->number, u"555 " + Utf8ToUtf16(std::to_string(100000 + i)));
        records.push_back(&context_->store.backupRecords.Append(std::move(record)));
    }
    // Rows whose records are freed before the slices reach them are never read.
    std::vector<std::unique_ptr<CallRecord>> leaving;
    for (int i = 0; i < 3; ++i) {
        leaving.push_back(NewCallRecord());
        records.push_back(leaving.back().get());
    }
    shown->AppendRecords(records, false);
    hidden->AppendRecords(records, false);
    EXPECT_FALSE(shown->SearchTextsReady());  // appending stays quick
    for (const auto& record : leaving) {
        shown->RemoveRecordRows(record.get());
        hidden->RemoveRecordRows(record.get());
    }
    // The three removed records are freed here, before any slice has run.
    leaving.clear();
    // Filtered before the texts are made, the records' own texts are read: the same rows pass.
    for (const QString& filter : {shown->List()->GetItemText(2500, kColStart),
                                  QStringLiteral("555-102999"), QStringLiteral("+555102999")}) {
        // Each of these filters must match exactly one row, whether the texts are made yet or not.
        shown->SetFilterText(filter);
        EXPECT_EQ(shown->ShownCount(), 1) << filter.toStdString();
    }
    shown->SetFilterText({});
    EXPECT_FALSE(shown->SearchTextsReady());
    ASSERT_TRUE(WaitFor([shown] { return shown->SearchTextsReady(); }));
    // The hidden incoming list has not made its texts; it starts only once it is shown.
    EXPECT_FALSE(hidden->SearchTextsReady());
    View()->ShowPane(3);
    EXPECT_TRUE(WaitFor([hidden] { return hidden->SearchTextsReady(); }));
    View()->ShowPane(1);

    // Now that the texts are made, the same filter finds the same single row.
    shown->SetFilterText(QStringLiteral("555-102999"));
    EXPECT_EQ(shown->ShownCount(), 1);

    SetCurrentLanguage(kSimplified);
    // A language change throws the texts away, so the test waits for them to be made again.
    shown->RefreshTexts();
    shown->SetFilterText({});
    ASSERT_TRUE(WaitFor([shown] { return shown->SearchTextsReady(); }));
    // The start as shown in the new language finds its record only.
    const QString start = shown->List()->GetItemText(2500, kColStart);
    shown->SetFilterText(start);
    ASSERT_EQ(shown->ShownCount(), 1) << start.toStdString();
    // With one row shown, row 0 must be record 2500 itself.
    EXPECT_EQ(shown->List()->RecordAt(0), records[2500]);
}

// The marked list may hide a record's row behind its filter: a mark given or taken elsewhere must
// neither list the record twice nor leave its row behind.
TEST_F(RecordCommandsTest, MarksChangedElsewhereReachRowsTheFilterHides) {
    // The trailing 1 makes the first record marked, so it starts in the marked list.
    Load({Entry(2, "100", 1, 9, 0, 1), Entry(3, "200", 2, 9)});
    CRecordListPane* marked = View()->Pane(7);
    // A filter that matches nothing hides every row of the marked list.
    marked->SetFilterText(QStringLiteral("nothing-has-this"));
    ASSERT_EQ(Rows(7), 0);
    View()->ShowPane(1);
    CSortListCtrl* all = View()->Pane(1)->List();
    all->SetItemSelected(RowOf(1, 0), true);
    View()->OnCommand(ID_MARK);  // unmarked
    marked->SetFilterText({});
    // The unmark given in pane 1 took away the hidden row, so clearing the filter shows nothing.
    EXPECT_EQ(Rows(7), 0);

    marked->SetFilterText(QStringLiteral("nothing-has-this"));
    View()->OnCommand(ID_MARK);  // marked again
    View()->OnCommand(ID_MARK);
    // The three commands leave the record marked (mark, unmark, mark), all while the marked list's
    // filter hides it.
    View()->OnCommand(ID_MARK);
    marked->SetFilterText({});
    // Exactly one row: the record is not listed twice.
    EXPECT_EQ(Rows(7), 1);
}

}  // namespace
}  // namespace orvix::gui::test
