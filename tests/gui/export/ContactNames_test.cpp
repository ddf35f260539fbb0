/*
 * Tests the command that names callers from an address book. The fixture swaps in a file chooser
 * that counts its calls and returns a set answer. It loads a card of four entries and reads a
 * pane's number column back in sorted order. The tests then check whether a file is asked for or
 * remembered under ContactsFile in the settings, how many contacts the store holds, and which rows
 * gain a name once the card is read again. SetUp installs the chooser, and TearDown puts the
 * previous one back before the fixture's own teardown.
 */
#include "gui/export/ContactNames.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <algorithm>

#include "gui/base/CommandIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

class ContactNamesTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        previousChooser_ = SetContactsFileChooserForTesting([this]() -> std::optional<QString> {
            ++asked_;
            return answer_;
        });
    }
    void TearDown() override {
        SetContactsFileChooserForTesting(std::move(previousChooser_));
        GuiFixture::TearDown();
    }

    void StartWithCard() {
        // Only this entry carries a stored name, so before any book is read it shows as
        // "0123456789 Known" and the other three show bare numbers.
        auto named = Entry(2, "0123456789", 12, 9);
        named.name = "Known";
        // Each number meets the book differently: 00861012345678 is matched by "+86 10 12345678",
        // 1839 by an equal number, 0123456789 keeps its stored name "Known" although the book
        // calls it "Other", and 555666 is matched by nothing.
        card_ = MakeCard(0, {Entry(2, "00861012345678", 10, 9), Entry(4, "1839", 11, 9), named,
                             Entry(2, "555666", 13, 9)});
        ListCards({card_});
        StartFrame();
        LoadEverything();
    }

    // The number column of a category's pane, in row order sorted.
    std::vector<QString> NumberCells(int category) const {
        // Sorting makes the result independent of the pane's sort order, so tests compare the set
        // of cells. A name found for a row appears after its number in the same cell.
        std::vector<QString> cells;
        CSortListCtrl* list = View()->Pane(category)->List();
        cells.reserve(static_cast<size_t>(list->GetItemCount()));
        for (int row = 0; row < list->GetItemCount(); ++row) {
            cells.push_back(list->GetItemText(row, kColNumber).trimmed());
        }
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    std::optional<QString> answer_;
    int asked_ = 0;
    std::filesystem::path card_;

private:
    ContactsFileChooser previousChooser_;
};

TEST_F(ContactNamesTest, CommandNamesTheCallersOfTheLoadedCardInEveryPane) {
    StartWithCard();
    // In the first card, two TEL values that are not numbers come before the matching one, and the
    // expected "Plus" shows the match is still found. The three cards give three contacts.
    const auto book =
        dir_.Write("book.vcf",
                   "BEGIN:VCARD\nFN:Plus\nTEL:x\nTEL:y\nTEL:+86 10 12345678\nEND:VCARD\n"
                   "BEGIN:VCARD\nFN:Desk\nTEL:1839\nEND:VCARD\n"
                   "BEGIN:VCARD\nFN:Other\nTEL:0123456789\nEND:VCARD\n");
    answer_ = QString::fromStdString(book.string());
    ASSERT_EQ(NumberCells(1),
              (std::vector<QString>{"00861012345678", "0123456789 Known", "1839", "555666"}));

    // The command asks once, writes the chosen path to the settings and reads three contacts.
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(asked_, 1);
    EXPECT_NE(SettingsText().find("ContactsFile=" + book.string()), std::string::npos);
    EXPECT_EQ(context_->store.outlookContacts.size(), 3U);
    // The card is read again a second later; the test does not wait for the timer.
    ASSERT_TRUE(frame_->Watch().WatchingCard());
    // Stopping the timed watch and forcing the look now runs the reread at once. WaitIdle lets it
    // finish before the cells are read.
    frame_->Watch().StopWatchingCard();
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(NumberCells(1), (std::vector<QString>{"00861012345678 Plus", "0123456789 Known",
                                                    "1839 Desk", "555666"}));
    // Names reach every pane, not only the list of all records: pane 2 holds just the type-4
    // entry, and pane 3 starts with the named incoming one.
    EXPECT_EQ(NumberCells(2), std::vector<QString>{"1839 Desk"});  // outgoing
    EXPECT_EQ(NumberCells(3).front(), "00861012345678 Plus");      // incoming
    EXPECT_TRUE(messages_.empty());

    // The file chosen once is read again without asking.
    View()->OnCommand(ID_OUTLOOK_NAMES);
    // The remembered file is reread without asking, and the count stays 3 rather than growing to
    // 6.
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(context_->store.outlookContacts.size(), 3U);
}

TEST_F(ContactNamesTest, CancelledChoiceChangesNothing) {
    // answer_ stays empty, so the chooser reports a cancel: no watch starts and no ContactsFile
    // line is written.
    StartWithCard();
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(asked_, 1);
    EXPECT_FALSE(frame_->Watch().WatchingCard());
    EXPECT_EQ(SettingsText().find("ContactsFile="), std::string::npos);
}

// The contacts of the last fetch go; the list is read again without names, and the next run asks.
TEST_F(ContactNamesTest, AddressBookThatIsGoneIsAskedForAgain) {
    // The remembered file does not exist. The command then neither asks nor keeps it: it drops the
    // stale contact, still rereads the card and writes an empty ContactsFile, so asked_ goes from
    // 0 to 1 only on the next command.
    WriteSettings({"ContactsFile=" + (dir_.Path() / "gone.vcf").string()});
    StartWithCard();
    OutlookContact old{};
    SetFieldText(old.name, u"Old");
    SetFieldText(old.numbers[0], u"1839");
    context_->store.outlookContacts.push_back(old);
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(asked_, 0);
    EXPECT_TRUE(context_->store.outlookContacts.empty());
    EXPECT_TRUE(frame_->Watch().WatchingCard());
    EXPECT_NE(SettingsText().find("ContactsFile=\n"), std::string::npos) << SettingsText();
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(asked_, 1);
}

// CountryCode in the settings is read at each fetch: numbers written in other forms match.
TEST_F(ContactNamesTest, CountryCodeSettingMatchesNumbersWrittenInOtherForms) {
    // With code 86, "010 1234 5678" names the card's 00861012345678, while the 11-digit
    // 13900001839 does not name the card's 1839.
    WriteSettings({"CountryCode=86",
                   "ContactsFile=" + dir_.Write("book.vcf",
                                                "BEGIN:VCARD\nFN:Beijing\nTEL:010 1234 5678\n"
                                                "END:VCARD\nBEGIN:VCARD\nFN:Long\n"
                                                "TEL:13900001839\nEND:VCARD\n")
                                         .string()});
    StartWithCard();
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(context_->store.outlookContacts.CountryCode(), 86);
    ASSERT_TRUE(frame_->Watch().WatchingCard());
    frame_->Watch().StopWatchingCard();
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(NumberCells(1), (std::vector<QString>{"00861012345678 Beijing", "0123456789 Known",
                                                    "1839", "555666"}));
}

// Backup records keep the names their files hold: the reload looks none up.
TEST_F(ContactNamesTest, BackupsShownKeepTheirNames) {
    // A backup record with number 1839 and an empty name. No card is listed, and the assertion
    // below confirms the startup load shows this backup.
    CallRecord unnamed = orvix::test::MakeBackupRecord(0, 4, u"/nowhere/b.wav");
    SetFieldText(unnamed.number, u"1839");
    SetFieldText(unnamed.name, u"");
    WriteBackupLog(0, 201108, {unnamed});
    WriteSettings(
        {"ContactsFile=" + dir_.Write("book.csv", "Name,Home Phone\nDesk,1839\n").string()});
    StartFrame();
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(context_->store.ShowingBackup());
    ASSERT_EQ(NumberCells(1), std::vector<QString>{"1839"});

    // The command reads the remembered CSV (one contact) and schedules a backup reload, which is
    // forced here. The row still lacks "Desk" because the reload looks up no names.
    View()->OnCommand(ID_OUTLOOK_NAMES);
    EXPECT_EQ(asked_, 0);
    EXPECT_EQ(context_->store.outlookContacts.size(), 1U);
    ASSERT_TRUE(frame_->Watch().BackupReloadPending());
    frame_->Watch().CancelBackupReload();
    frame_->Watch().ReloadBackupsNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(NumberCells(1), std::vector<QString>{"1839"});
}

TEST_F(ContactNamesTest, ToolbarAndContextMenuOfferTheCommand) {
    StartWithCard();
    // An action counts only if its data holds the command id and it is visible.
    auto offers = [](const QList<QAction*>& actions) {
        return std::any_of(actions.begin(), actions.end(), [](QAction* a) {
            return a->data().toInt() == ID_OUTLOOK_NAMES && a->isVisible();
        });
    };
    EXPECT_TRUE(offers(View()->RecordToolBar()->actions()));
    std::unique_ptr<QMenu> menu(View()->Pane(1)->BuildContextMenu(nullptr));
    EXPECT_TRUE(offers(menu->actions()));
}

}  // namespace
}  // namespace orvix::gui::test
