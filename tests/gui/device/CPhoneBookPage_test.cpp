/*
 * Drives the phone book page and its contact dialog against PhoneBook.dat files on a card made in
 * the test directory. Most tests load the card through the running frame and answer the contact
 * dialog through a runner that replaces its modal run. They then compare the list's rows with the
 * file's exact bytes as built by PhoneBookBytes. The cases cover listing only records in use,
 * appending and rewriting records in place, deleting by flag, refusing part records and a full
 * book, loading large files without holding the window, the dialog's character filters, and
 * retexting and mirroring for each language.
 */
#include "gui/device/CPhoneBookPage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <memory>

#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/device/CContactDlg.h"
#include "gui/support/GuiFixture.h"
#include "support/device/PhoneBookBytes.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;
using orvix::test::ContactBytes;
using orvix::test::PhoneBookBytes;

// The fields are: in use, name, three numbers and type. Bert is not in use and must never be
// listed; Carl is type 2 with all three numbers set.
const ContactBytes kAnna{1, "Anna", "0123456789", "", "", 0};
const ContactBytes kGone{0, "Bert", "555", "", "", 1};
const ContactBytes kCarl{1, "Carl", "0301234", "0171999", "110", 2};

// Types `text` key by key, as a keyboard with those letters would.
void Type(QWidget* widget, const QString& text) {
    // Each character is sent as a press and a release carrying that text, so the edit's own input
    // handling sees it, unlike setText.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// page_ and card_ hold values only after LoadCard; dialogTitle_ is set each time a runner from
// AnswerDialog opens the dialog.
class PhoneBookPageTest : public GuiFixture {
protected:
    // A type-1 card whose phone book holds `bytes`, detected by the running frame.
    void LoadCard(const std::string& bytes) {
        // The phone book is written before the frame starts, so the card already holds it when the
        // frame first detects the card.
        card_ = MakeCard(1, {Entry(2, "13800138000", 1, 9, 1)});
        WritePhoneBook(bytes);
        ListCards({card_});
        StartFrame();
        LoadEverything();
        page_ = qobject_cast<CPhoneBookPage*>(View()->DevicePage());
        ASSERT_NE(page_, nullptr);
        // The load continues after LoadEverything, so rows are checked only once Loading turns
        // false.
        ASSERT_TRUE(WaitFor([this] { return !page_->Loading(); }));
        View()->ShowPane(11);
    }
    void WritePhoneBook(const std::string& bytes) const {
        dir_.Write(card_.lexically_relative(dir_.Path()) / "PhoneBook.dat", bytes);
    }
    std::string PhoneBook() const {
        return dir_.Read(card_.lexically_relative(dir_.Path()) / "PhoneBook.dat");
    }
    QStringList Row(int row) const {
        QStringList texts;
        for (int column = 0; column < 5; ++column) {
            texts << page_->List()->item(row, column)->text();
        }
        return texts;
    }
    void Select(int row) const {
        page_->List()->clearSelection();
        page_->List()->selectRow(row);
    }
    // The contact window is answered by `fill`, then OK.
    void AnswerDialog(std::function<void(CContactDlg&)> fill) {
        // The runner takes the place of the dialog's modal run: it records the title, lets the
        // test fill the fields, accepts, and returns the result code, so the page goes on as it
        // would after OK.
        page_->SetDialogRunnerForTesting([this, fill = std::move(fill)](CContactDlg& dialog) {
            dialogTitle_ = dialog.windowTitle();
            fill(dialog);
            dialog.accept();
            return static_cast<int>(dialog.result());
        });
    }

    fs::path card_;
    CPhoneBookPage* page_ = nullptr;
    QString dialogTitle_;
};

TEST_F(PhoneBookPageTest, ATypeOneCardListsItsContacts) {
    LoadCard(PhoneBookBytes({kAnna, kGone, kCarl}));
    ASSERT_TRUE(page_->isVisible());
    EXPECT_TRUE(page_->List()->isEnabled());
    ASSERT_EQ(page_->List()->rowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{"Anna", "0123456789", "", "", "Normal"}));
    EXPECT_EQ(Row(1), (QStringList{"Carl", "0301234", "0171999", "110", "Blocked"}));
    // RowIndex is the record's position in the file: Carl is row 1 but record 2, because Bert's
    // record 1 is not in use.
    EXPECT_EQ(page_->RowIndex(1), 2);
    EXPECT_EQ(page_->RowType(1), 2);
    EXPECT_EQ(page_->List()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(page_->Button(CPhoneBookPage::kNewButton)->text(), "Add contact");

    // Layout follows the page's size.
    page_->resize(700, 500);
    // At 700 × 500 the list keeps 10 pixels on the left, the right and below, and starts 65 pixels
    // down: 700 − 20 = 680 wide and 500 − 65 − 10 = 425 tall.
    EXPECT_EQ(page_->List()->geometry(), QRect(10, 65, 680, 425));
    EXPECT_EQ(page_->Button(CPhoneBookPage::kDeleteButton)->geometry(), QRect(265, 25, 120, 30));
}

// With the program's skin each button holds its whole text, the longer Arabic ones too.
TEST_F(PhoneBookPageTest, ButtonsHoldTheirWholeTextsInEveryLanguage) {
    // Sizes are checked with the program's style sheet applied; it is cleared at the end because
    // it is set on the whole application.
    QFile skin(QStringLiteral(ORVIX_SOURCE_DIR "/Skin/Office2007.qss"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    LoadCard(PhoneBookBytes({kAnna}));
    for (int command : {ID_LANG_ARABIC, ID_LANG_SIMPLIFIED, ID_LANG_ENGLISH}) {
        frame_->OnCommand(command);
        QApplication::processEvents();
        for (int id : {CPhoneBookPage::kNewButton, CPhoneBookPage::kEditButton,
                       CPhoneBookPage::kDeleteButton}) {
            const QPushButton* button = page_->Button(id);
            // A button narrower than its size hint would clip its text.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
    qApp->setStyleSheet(QString());
}

TEST_F(PhoneBookPageTest, AFileOfPartRecordsListsNothingAndIsNeverWritten) {
    // The extra 45 bytes leave a part record at the end of the file.
    const std::string torn = PhoneBookBytes({kAnna}) + std::string(45, '\x01');
    LoadCard(torn);
    EXPECT_EQ(page_->List()->rowCount(), 0);
    AnswerDialog([](CContactDlg& dialog) { dialog.NameEdit()->setText("Dora"); });
    // Adding to such a file is refused with a warning, and the file's bytes stay exactly as
    // written.
    page_->OnCommand(CPhoneBookPage::kNewButton);
    EXPECT_EQ(page_->List()->rowCount(), 0);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(PhoneBook(), torn);
}

TEST_F(PhoneBookPageTest, NewEditAndDeleteWriteTheCardRecordByRecord) {
    LoadCard(PhoneBookBytes({kAnna, kGone, kCarl}));

    // Delete Anna: only her flag changes.
    Select(0);
    page_->OnCommand(CPhoneBookPage::kDeleteButton);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].caption, Lang(text::kDeleteContacts));
    EXPECT_EQ(messages_[0].text, Lang(text::kDeleteContactQuestion));
    ContactBytes annaGone = kAnna;
    annaGone.inUse = 0;
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({annaGone, kGone, kCarl}));
    ASSERT_EQ(page_->List()->rowCount(), 1);

    // A new contact goes after the last record, never into a deleted slot.
    AnswerDialog([](CContactDlg& dialog) {
        QTest::keyClicks(dialog.NameEdit(), "Dora");
        QTest::keyClicks(dialog.NumberEdit(0), "00-49 7");  // digits only
        QTest::keyClicks(dialog.NumberEdit(2), "110");
        dialog.TypeList()->setCurrentIndex(1);
    });
    page_->OnCommand(CPhoneBookPage::kNewButton);
    EXPECT_EQ(dialogTitle_, Lang(text::kAddContact));
    const ContactBytes dora{1, "Dora", "00497", "", "110", 1};
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({annaGone, kGone, kCarl, dora}));
    ASSERT_EQ(page_->List()->rowCount(), 2);
    // Dora is record 3, appended after Carl, even though records 0 and 1 are free.
    EXPECT_EQ(page_->RowIndex(1), 3);
    EXPECT_EQ(Row(1), (QStringList{"Dora", "00497", "", "110", "Important"}));

    // Edit Carl from type 2 to 0, with a new second number: his record is rewritten in place.
    Select(0);
    AnswerDialog([](CContactDlg& dialog) {
        EXPECT_EQ(dialog.NameEdit()->text(), "Carl");
        EXPECT_EQ(dialog.TypeList()->currentIndex(), 2);
        dialog.NumberEdit(1)->clear();
        QTest::keyClicks(dialog.NumberEdit(1), "42");
        dialog.TypeList()->setCurrentIndex(0);
    });
    page_->OnCommand(CPhoneBookPage::kEditButton);
    EXPECT_EQ(dialogTitle_, Lang(text::kEditContact));
    // Only the second number and the type change; the name and the other numbers are kept.
    const ContactBytes carl{1, "Carl", "0301234", "42", "110", 0};
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({annaGone, kGone, carl, dora}));
    EXPECT_EQ(Row(0), (QStringList{"Carl", "0301234", "42", "110", "Normal"}));
    EXPECT_EQ(page_->RowType(0), 0);

    // Opening the edit again shows the new type; cancel writes nothing.
    page_->SetDialogRunnerForTesting([](CContactDlg& dialog) {
        EXPECT_EQ(dialog.TypeList()->currentIndex(), 0);
        return static_cast<int>(QDialog::Rejected);
    });
    page_->OnCommand(CPhoneBookPage::kEditButton);
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({annaGone, kGone, carl, dora}));

    // Deleting both needs one answer; No keeps them.
    page_->List()->selectAll();
    // answer_ sets the reply to the single delete question; No leaves both rows and the file
    // alone.
    answer_ = QMessageBox::No;
    page_->OnCommand(CPhoneBookPage::kDeleteButton);
    EXPECT_EQ(page_->List()->rowCount(), 2);
    answer_ = QMessageBox::Yes;
    page_->OnCommand(CPhoneBookPage::kDeleteButton);
    EXPECT_EQ(page_->List()->rowCount(), 0);
    ContactBytes carlGone = carl;
    ContactBytes doraGone = dora;
    carlGone.inUse = 0;
    doraGone.inUse = 0;
    // Deleting only clears the in-use flags, so the file still holds all four records.
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({annaGone, kGone, carlGone, doraGone}));
}

TEST_F(PhoneBookPageTest, AWriteThatFailsLeavesTheRowAsItWas) {
    LoadCard(PhoneBookBytes({kAnna, kCarl}));
    // The card's file shrank since it was listed: Carl's record is gone.
    WritePhoneBook(PhoneBookBytes({kAnna}));
    Select(1);
    AnswerDialog([](CContactDlg& dialog) { dialog.NameEdit()->setText("Karl"); });
    // Carl's record now lies past the end of the file, so the edit's write fails and the row keeps
    // "Carl" rather than "Karl".
    page_->OnCommand(CPhoneBookPage::kEditButton);
    EXPECT_EQ(Row(1)[0], "Carl");
    page_->OnCommand(CPhoneBookPage::kDeleteButton);
    EXPECT_EQ(page_->List()->rowCount(), 2);
    EXPECT_EQ(PhoneBook(), PhoneBookBytes({kAnna}));
    ASSERT_EQ(messages_.size(), 3U);  // edit failed, delete asked, delete failed
    EXPECT_EQ(messages_[2].text,
              QStringLiteral("PhoneBook.dat: ") + Lang(text::kTheTargetFileCannotBe));
}

TEST_F(PhoneBookPageTest, FiftyContactsAreTheLimit) {
    // Fifty records in use fill the book, and the page refuses before it opens the dialog.
    std::vector<ContactBytes> fifty(50, kAnna);
    LoadCard(PhoneBookBytes(fifty));
    ASSERT_EQ(page_->List()->rowCount(), 50);
    bool asked = false;
    page_->SetDialogRunnerForTesting([&asked](CContactDlg&) {
        asked = true;
        return static_cast<int>(QDialog::Accepted);
    });
    page_->OnCommand(CPhoneBookPage::kNewButton);
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].caption, Lang(text::kAddContact));
    EXPECT_EQ(messages_[0].text, Lang(text::kThePhoneBookIsFull));
    EXPECT_EQ(PhoneBook(), PhoneBookBytes(fifty));
}

// Another program filled the phone book after it was listed: the limit holds on the card.
TEST_F(PhoneBookPageTest, TheLimitIsCountedOnTheCardWhenTheContactIsAdded) {
    LoadCard(PhoneBookBytes(std::vector<ContactBytes>(49, kAnna)));
    const std::string fifty = PhoneBookBytes(std::vector<ContactBytes>(50, kAnna));
    // The card's file now holds 50 records while the list still shows 49.
    WritePhoneBook(fifty);
    AnswerDialog([](CContactDlg& dialog) { dialog.NameEdit()->setText("Dora"); });
    page_->OnCommand(CPhoneBookPage::kNewButton);
    EXPECT_EQ(page_->List()->rowCount(), 49);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].text, Lang(text::kThePhoneBookIsFull));
    EXPECT_EQ(PhoneBook(), fifty);
}

// A phone book of 300 000 contacts: the page stays responsive while it loads, and ending the page
// (as closing the window does) ends the load at once.
TEST_F(PhoneBookPageTest, AHugePhoneBookLoadsWithoutHoldingTheWindow) {
    const std::string huge = PhoneBookBytes(std::vector<ContactBytes>(300000, kAnna));
    dir_.Write("huge/PhoneBook.dat", huge);
    using Clock = std::chrono::steady_clock;
    // At 0 ms the page is ended while the file is still being read; at 300 ms rows may already be
    // being added. In both cases destroying the page must return within a second.
    for (int waitMs : {0, 300}) {
        SCOPED_TRACE(waitMs);
        auto page = std::make_unique<CPhoneBookPage>();
        Clock::time_point start = Clock::now();
        page->LoadPhoneBook(dir_.Path() / "huge");
        // LoadPhoneBook returns before the load is done: within a second, still loading, and with
        // New disabled.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(page->Loading());
        EXPECT_FALSE(page->Button(CPhoneBookPage::kNewButton)->isEnabled());
        WaitFor([] { return false; }, waitMs);  // reading, or adding rows
        start = Clock::now();
        page.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }

    // A smaller one loads whole, a batch of rows at a time, and then enables the page.
    dir_.Write("big/PhoneBook.dat", PhoneBookBytes(std::vector<ContactBytes>(3000, kCarl)));
    CPhoneBookPage page;
    page.LoadPhoneBook(dir_.Path() / "big");
    // Waits for every batch; all 3000 records are in use, so row 2999 is record 2999.
    ASSERT_TRUE(WaitFor([&page] { return !page.Loading(); }));
    EXPECT_EQ(page.List()->rowCount(), 3000);
    EXPECT_EQ(page.RowIndex(2999), 2999);
    EXPECT_TRUE(page.Button(CPhoneBookPage::kNewButton)->isEnabled());
}

TEST_F(PhoneBookPageTest, TheNameTakesOnlyAsciiTypedOrPasted) {
    // The dialog is tested on its own, without a frame or a card.
    CContactDlg dialog(CContactDlg::Mode::kNew);
    QLineEdit* name = dialog.NameEdit();
    // "é" is not ASCII and is dropped, which leaves "Jos".
    Type(name, QString::fromUtf8("Jos\u00e9"));
    EXPECT_EQ(name->text(), "Jos");
    name->setCursorPosition(1);
    // Pasting at position 1 keeps only "x" and "y", inserted after "J", and the cursor ends after
    // them at 3.
    QApplication::clipboard()->setText(QString::fromUtf8("\u5f20x\u00fcy"));
    name->paste();
    EXPECT_EQ(name->text(), "Jxyos");
    EXPECT_EQ(name->cursorPosition(), 3);

    // A name read from the card keeps its letters; only what is typed is filtered.
    EXPECT_EQ(CContactDlg::KeepInsertedAscii(QString::fromUtf8("\u00c5sa"),
                                             QString::fromUtf8("\u00c5sa \u00e9B")),
              QString::fromUtf8("\u00c5sa B"));

    // Numbers keep digits only: the plus sign, spaces and brackets are dropped.
    QTest::keyClicks(dialog.NumberEdit(0), "+49 (30) 1234");
    EXPECT_EQ(dialog.NumberEdit(0)->text(), "49301234");
    // Forty digits are cut to 29 and, below, forty letters of name are cut to 34.
    QTest::keyClicks(dialog.NumberEdit(1), std::string(40, '7').c_str());
    EXPECT_EQ(dialog.NumberEdit(1)->text().size(), 29);
    QTest::keyClicks(name, std::string(40, 'n').c_str());
    EXPECT_EQ(name->text().size(), 34);
}

TEST_F(PhoneBookPageTest, CardRemovalEmptiesAndDisablesThePage) {
    LoadCard(PhoneBookBytes({kAnna}));
    ASSERT_EQ(page_->List()->rowCount(), 1);
    ListCards({});
    // Runs the card check at once, so the page has reacted before the checks.
    frame_->Watch().LookForCardNow();
    EXPECT_EQ(page_->List()->rowCount(), 0);
    EXPECT_FALSE(page_->List()->isEnabled());
    EXPECT_FALSE(page_->Button(CPhoneBookPage::kNewButton)->isEnabled());
}

TEST_F(PhoneBookPageTest, LanguageSwitchRetextsThePage) {
    LoadCard(PhoneBookBytes({kAnna, kGone, kCarl}));
    frame_->resize(1000, 600);
    QApplication::processEvents();
    // Saves an image of the page in English, and one in Arabic below, next to the build's binary
    // directory.
    EXPECT_TRUE(page_->grab().save(QStringLiteral(ORVIX_BIN_DIR "/../phonebook-en.png")));
    frame_->OnCommand(ID_LANG_ARABIC);
    EXPECT_EQ(page_->List()->horizontalHeaderItem(4)->text(), Lang(text::kType));
    EXPECT_EQ(Row(1)[4], Lang(text::kBlocked));
    EXPECT_EQ(page_->findChild<QGroupBox*>("1089")->title(), Lang(text::kPhoneBook));
    EXPECT_NE(Lang(text::kPhoneBook), "Phone book");
    // The page is mirrored: the first button sits at the right.
    const QRect first = page_->Button(CPhoneBookPage::kNewButton)->geometry();
    // QRect::right() is x + width − 1, so width − 11 leaves 10 pixels on the right, mirroring the
    // 10-pixel left margin.
    EXPECT_EQ(first.right(), page_->width() - 11);
    QApplication::processEvents();
    EXPECT_TRUE(page_->grab().save(QStringLiteral(ORVIX_BIN_DIR "/../phonebook-ar.png")));
}

}  // namespace
}  // namespace orvix::gui::test
