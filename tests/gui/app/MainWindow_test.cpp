// The main window as a user finds it: kept state across starts, keys, access keys, names for
// screen readers, and a player that lets go of a card taken out.
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <set>

#include "gui/app/MenuMnemonics.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/CQueryDlg.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

// Five card entries whose numbers rise from 555001 to 555005 in card order, so a descending sort
// by number puts 555005 in the first row. The key test's final count of 5 in Rows(1) also rests on
// there being five entries.
std::vector<orvix::test::CardEntry> SomeCalls() {
    return {Entry(2, "555001", 1, 9), Entry(4, "555002", 2, 10), Entry(4, "555003", 3, 11),
            Entry(3, "555004", 4, 12), Entry(2, "555005", 5, 13)};
}

// An empty string is returned when Qt offers no accessible interface for the widget. Callers
// therefore compare against a text that is also checked to be non-empty, so two empty strings
// cannot pass as a match.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

class MainWindowTest : public GuiFixture {
protected:
    // Both activation calls are made before waiting, so key clicks sent afterwards reach the
    // frame's shortcuts and menu bar. The ASSERT only returns from this helper, so a test that
    // calls it keeps running after a failure here.
    void Activate() {
        frame_->activateWindow();
        QApplication::setActiveWindow(frame_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    }
    // dynamic_cast yields nullptr when the pane is not a CPlayerPanePlaceholder.
    // EveryTextFitsAtTheSmallSizes installs a real CPlayerPane, so this helper must not be used
    // there.
    CPlayerPanePlaceholder* Player() const {
        return dynamic_cast<CPlayerPanePlaceholder*>(View()->PlayerPane());
    }
};

// Each case gives a text, a key and the expected result. The key's letter is marked at its first
// place regardless of case. An absent letter is appended in upper case as "(&X)", and each literal
// '&' is doubled. For example, "A&B" with key B becomes "A&&" for the escaped ampersand followed
// by "&B", giving "A&&&B".
TEST(MenuMnemonicText, MarksTheKeyOrAddsIt) {
    struct Case {
        const char* text;
        char key;
        const char* expected;
    } cases[] = {
        {"File", 'F', "&File"},
        {"Exit", 'X', "E&xit"},  // the letter's first place, any case
        {"Automatic backup", 'U', "A&utomatic backup"},
        {"文件", 'F', "文件(&F)"},  // no such letter: the key goes after it
        {"Arabic (العربية)", 'A', "&Arabic (العربية)"},
        {"خروج", 'x', "خروج(&X)"},
        {"Save & Exit", 'E', "Sav&e && Exit"},  // a plain '&' stays a character
        {"A&B", 'B', "A&&&B"},
        {"Tom & Jerry", 'J', "Tom && &Jerry"},
        {"R&D", 0, "R&&D"},
    };
    for (const auto& c : cases) {
        // A key of 0 becomes a null QChar, which means no key: only escaping happens, so "R&D"
        // becomes "R&&D".
        const QChar key = c.key != 0 ? QChar(QLatin1Char(c.key)) : QChar();
        EXPECT_EQ(WithMnemonic(QString::fromUtf8(c.text), key), QString::fromUtf8(c.expected))
            << c.text;
    }
}

// For each language, every menu title and every non-separator item must carry a mnemonic. Titles
// must differ from one another, and items must differ within their own menu. Two different menus
// may still reuse the same item letter.
TEST_F(MainWindowTest, EveryMenuAndItemHasItsOwnAccessKeyInEveryLanguage) {
    StartFrame();
    for (int command : {ID_LANG_SIMPLIFIED, ID_LANG_TRADITIONAL, ID_LANG_ARABIC, ID_LANG_ENGLISH}) {
        frame_->OnCommand(command);
        std::set<int> titles;
        for (QAction* menuAction : frame_->menuBar()->actions()) {
            // When a text has no '&' marker, mnemonic() returns an empty sequence. Its first key
            // then combines to 0, which the next EXPECT_NE reports as a failure.
            const int key = QKeySequence::mnemonic(menuAction->text())[0].toCombined();
            EXPECT_NE(key, 0) << menuAction->text().toStdString();
            // insert().second is false when the key is already in the set, which flags a duplicate
            // access key.
            EXPECT_TRUE(titles.insert(key).second) << menuAction->text().toStdString();
            std::set<int> items;
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                const int itemKey = QKeySequence::mnemonic(item->text())[0].toCombined();
                EXPECT_NE(itemKey, 0) << item->text().toStdString();
                EXPECT_TRUE(items.insert(itemKey).second) << item->text().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, AltAndTheLetterOpenTheMenu) {
    StartFrame();
    Activate();
    // Alt+F must open the menu object named menu0. Menus pop up asynchronously, so the wait allows
    // up to 2000 ms.
    QMenu* file = frame_->findChild<QMenu*>(QStringLiteral("menu0"));
    ASSERT_NE(file, nullptr);
    QTest::keyClick(frame_.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return file->isVisible(); }, 2000));
    // The menu is closed so that an open popup does not outlive the test.
    file->close();
}

TEST_F(MainWindowTest, KeysRunTheirRecordCommands) {
    const auto card = MakeCard(0, SomeCalls());
    ListCards({card});
    StartFrame();
    LoadEverything();
    Activate();
    // Answering No to the confirmation keeps every record. This is why Rows(1) is still 5 after
    // the loop.
    answer_ = QMessageBox::No;  // the delete asks first; nothing is deleted here

    struct Case {
        const char* what;
        int page;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A command of 0 expects no play, no message, no card watching and no dialog.
        int command;  // what must happen; 0: nothing
    } cases[] = {
        {"Return plays", 1, Qt::Key_Return, Qt::NoModifier, ID_PLAY},
        {"Enter on the number pad plays", 2, Qt::Key_Enter, Qt::KeypadModifier, ID_PLAY},
        {"Delete asks to delete", 1, Qt::Key_Delete, Qt::NoModifier, ID_DELETE},
        {"F5 reads the card again", 1, Qt::Key_F5, Qt::NoModifier, ID_REFRESH},
        {"Ctrl+Q opens the query", 1, Qt::Key_Q, Qt::ControlModifier, ID_QUERY},
        {"imported records play too", 10, Qt::Key_Return, Qt::NoModifier, ID_PLAY},
        {"no delete among imported records", 10, Qt::Key_Delete, Qt::NoModifier, 0},
        {"no record keys on the device page", 11, Qt::Key_Return, Qt::NoModifier, 0},
        {"...nor Delete there", 11, Qt::Key_Delete, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activate();  // a dialog of the case before took the focus with it
        View()->ShowPane(c.page);
        // Pages 1 to 10 receive the key on their list, with the first row selected when the list
        // has any rows. Page 11 receives it on the device page widget.
        QWidget* target = View()->DevicePage();
        if (c.page <= 10) {
            CSortListCtrl* list = View()->Pane(c.page)->List();
            if (list->GetItemCount() > 0) {
                list->SetItemSelected(0, true);
            }
            target = list;
        }
        target->setFocus();
        // Each piece of observed state is reset before the key is sent. This way LastList,
        // messages_ and WatchingCard reflect only the current case.
        Player()->PlayList(nullptr);
        messages_.clear();
        frame_->Watch().StopWatchingCard();
        QString opened;
        if (c.command == ID_QUERY) {
            // The query dialog is modal, so keyClick does not return while it is open. A
            // zero-delay timer runs inside the dialog's event loop, records the dialog's class
            // name and closes it.
            QTimer::singleShot(0, [&opened] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    opened = dialog->metaObject()->className();
                    dialog->close();
                }
            });
        }
        QTest::keyClick(target, c.key, c.modifiers);

        // LastList is non-null exactly when a play was expected, and then it must be this page's
        // own list.
        EXPECT_EQ(Player()->LastList() != nullptr, c.command == ID_PLAY);
        if (c.command == ID_PLAY) {
            EXPECT_EQ(Player()->LastList(), View()->Pane(c.page)->List());
        }
        EXPECT_EQ(messages_.size(), c.command == ID_DELETE ? 1u : 0u);
        if (c.command == ID_DELETE && !messages_.empty()) {
            EXPECT_EQ(messages_[0].caption, Lang(text::kDelete));
        }
        EXPECT_EQ(frame_->Watch().WatchingCard(), c.command == ID_REFRESH);
        EXPECT_EQ(opened,
                  c.command == ID_QUERY ? QStringLiteral("orvix::gui::CQueryDlg") : QString());
    }
    EXPECT_EQ(Rows(1), 5);
}

// BuildContextMenu(nullptr) hands back a menu that the unique_ptr then owns and deletes. Each
// action's data carries its command id. Actions without data collapse onto key 0.
TEST_F(MainWindowTest, ContextMenuItemsShowTheirKeys) {
    const auto card = MakeCard(0, SomeCalls());
    ListCards({card});
    StartFrame();
    LoadEverything();
    View()->Pane(1)->List()->SetItemSelected(0, true);
    std::unique_ptr<QMenu> menu(View()->Pane(1)->BuildContextMenu(nullptr));
    std::map<int, QKeySequence> shown;
    for (QAction* action : menu->actions()) {
        shown[action->data().toInt()] = action->shortcut();
    }
    EXPECT_EQ(shown[ID_PLAY], QKeySequence(Qt::Key_Return));
    EXPECT_EQ(shown[ID_DELETE], QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(shown[ID_REFRESH], QKeySequence(Qt::Key_F5));
    EXPECT_EQ(shown[ID_QUERY], QKeySequence(Qt::CTRL | Qt::Key_Q));
    // A command missing from the menu also reads as an empty sequence here, because operator[]
    // inserts a default value.
    EXPECT_EQ(shown[ID_MARK], QKeySequence());
}

TEST_F(MainWindowTest, StateComesBackInTheNextWindow) {
    const auto card = MakeCard(0, SomeCalls());
    ListCards({card});
    StartFrame();
    LoadEverything();
    frame_->resize(1000, 700);
    frame_->move(30, 40);
    // The new sizes keep the splitter's total, so the splitter accepts 300 unchanged; the tree
    // pane width is then asserted. The sizes are read back after setting them, because the
    // splitter may still adjust them.
    const int width = View()->SplitterSizes(0)[0] + View()->SplitterSizes(0)[1];
    View()->SetSplitterSizes(0, {300, width - 300});
    const QList<int> mainSizes = View()->SplitterSizes(0);
    // The total of the second splitter is kept while its lower part is set to 230. That value is
    // checked later as the player's height.
    const int listHeight = View()->SplitterSizes(1)[0] + View()->SplitterSizes(1)[1] - 230;
    View()->SetSplitterSizes(1, {listHeight, 230});
    const QList<int> listSizes = View()->SplitterSizes(1);
    ASSERT_EQ(View()->TreePane()->width(), 300);
    View()->ShowPane(3);
    CSortListCtrl* all = View()->Pane(1)->List();
    // Two clicks on the number column leave "all records" sorted descending. One click on pane 3
    // leaves it ascending. Pane 2 is never clicked, so its sort column stays -1.
    all->OnColumnClick(kColNumber);
    all->OnColumnClick(kColNumber);  // descending
    View()->Pane(3)->List()->OnColumnClick(kColStart);
    // Closing the frame and destroying both the frame and the context writes the settings.
    // SettingsText then reads them back, and "SelectedNode=3" comes from ShowPane(3).
    frame_->close();
    frame_.reset();
    context_.reset();
    const std::string saved = SettingsText();
    for (const char* key :
         {"WindowGeometry=", "SplitterSizes=", "SelectedNode=3", "SortColumns="}) {
        EXPECT_NE(saved.find(key), std::string::npos) << key;
    }

    StartFrame(/*restoreWindowState=*/true);
    // Pending events run here so the restored geometry and splitter sizes are applied before they
    // are read.
    QApplication::processEvents();
    EXPECT_EQ(frame_->size(), QSize(1000, 700));
    EXPECT_EQ(frame_->pos(), QPoint(30, 40));
    EXPECT_EQ(View()->SplitterSizes(0), mainSizes);
    EXPECT_EQ(View()->SplitterSizes(1), listSizes);
    EXPECT_EQ(View()->PlayerPane()->Widget()->height(), 230);
    EXPECT_EQ(View()->CurrentPage(), 3);
    // Each load ends on all records and drops the lists' sorting; both come back.
    LoadEverything();
    EXPECT_EQ(View()->CurrentPage(), 3);
    EXPECT_EQ(CCategoryTreePane::PaneIdOf(View()->TreePane()->Tree()->currentItem()), 3);
    all = View()->Pane(1)->List();
    EXPECT_EQ(all->SortColumn(), kColNumber);
    EXPECT_FALSE(all->SortAscending());
    // With SomeCalls sorted descending by number, 555005 must lead. The cell text is trimmed
    // before comparing.
    EXPECT_EQ(all->GetItemText(0, kColNumber).trimmed(), QStringLiteral("555005"));
    EXPECT_EQ(View()->Pane(3)->List()->SortColumn(), kColStart);
    EXPECT_TRUE(View()->Pane(3)->List()->SortAscending());
    EXPECT_EQ(View()->Pane(2)->List()->SortColumn(), -1);
}

// The frame starts with the saved page 4 and no card listed, because the card is made first but
// listed only after start. The check is that the later load ends on page 1 as usual, instead of
// putting back page 4 over the page the user chose.
TEST_F(MainWindowTest, APageChosenDuringStartUpIsNotTakenBack) {
    WriteSettings({"SelectedNode=4"});
    const auto card = MakeCard(0, SomeCalls());
    StartFrame(/*restoreWindowState=*/true);
    EXPECT_EQ(View()->CurrentPage(), 4);
    View()->ShowPane(7);  // the user goes elsewhere before anything loaded
    ListCards({card});
    LoadEverything();
    EXPECT_EQ(View()->CurrentPage(), 1);  // as any load leaves it
}

TEST_F(MainWindowTest, DamagedStateIsIgnored) {
    // Each value is malformed in its own way: geometry that is not base64, splitter sizes that are
    // not numbers or are negative, node 99 and sort column 99. Each must fall back to its default:
    // 1200 x 800, a tree width of 260, page 1 and no sort.
    WriteSettings({"WindowGeometry=not base64 at all", "SplitterSizes=a,b;-1", "SelectedNode=99",
                   "SortColumns=1:99:a"});
    const auto card = MakeCard(0, SomeCalls());
    ListCards({card});
    StartFrame(/*restoreWindowState=*/true);
    LoadEverything();
    EXPECT_EQ(frame_->size(), QSize(1200, 800));
    EXPECT_EQ(View()->TreePane()->width(), 260);
    EXPECT_EQ(View()->CurrentPage(), 1);
    EXPECT_EQ(View()->Pane(1)->List()->SortColumn(), -1);  // no such column
}

TEST_F(MainWindowTest, TreeAndListsHaveNamesThatFollowTheLanguage) {
    StartFrame();
    for (int command : {ID_LANG_ENGLISH, ID_LANG_ARABIC}) {
        frame_->OnCommand(command);
        EXPECT_EQ(AccessibleName(View()->TreePane()->Tree()), Lang(text::kCallCategories));
        EXPECT_FALSE(Lang(text::kCallCategories).isEmpty());
        // Categories 1 to 10 each name their list after the text of that category's tree node, in
        // the current language.
        for (int category = 1; category <= 10; ++category) {
            EXPECT_EQ(AccessibleName(View()->Pane(category)->List()),
                      View()->TreePane()->NodeOf(category)->text(0))
                << "category " << category;
        }
    }
}

TEST_F(MainWindowTest, TakingTheCardOutClearsThePlayer) {
    const auto card = MakeCard(0, SomeCalls());
    ListCards({card});
    StartFrame();
    LoadEverything();
    View()->Pane(1)->List()->SetItemSelected(0, true);
    // Playing the selected record gives the player a record to release. Listing no cards and
    // looking at once then takes the card out synchronously. The player must be cleared exactly
    // once and must drop its record.
    View()->OnCommand(ID_PLAY);
    ASSERT_NE(Player()->LastRecord(), nullptr);
    ListCards({});
    frame_->Watch().LookForCardNow();
    EXPECT_EQ(Player()->ClearCount(), 1);
    EXPECT_EQ(Player()->LastRecord(), nullptr);
    EXPECT_EQ(Rows(1), 0);
}

// The rectangle is formatted for failure messages; for example, QRect(10, 20, 300, 40) becomes "
// (10,20 300x40)".
std::string RectText(const QRect& r) {
    return " (" + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// At 900 x 600 every text of the window's own parts reads whole, in every language; the window
// goes no smaller than its minimum, where the same holds. (The player lays out its own buttons.)
TEST_F(MainWindowTest, EveryTextFitsAtTheSmallSizes) {
    // The context and frame are built by hand instead of through StartFrame, so that the real
    // CPlayerPane lays out its own buttons. CancelStartupLoad keeps any card load from running.
    context_ = std::make_unique<AppContext>();
    context_->makePlayerPane = [this](QWidget* parent) -> std::unique_ptr<IPlayerPane> {
        return std::make_unique<CPlayerPane>(context_->waveOut, parent);
    };
    frame_ = std::make_unique<CMainFrame>(*context_);
    frame_->Watch().CancelStartupLoad();
    frame_->show();
    // 800 x 520 is both the enforced minimum and the second size tried below.
    EXPECT_EQ(frame_->minimumSize(), QSize(800, 520));
    for (int command : {ID_LANG_ENGLISH, ID_LANG_SIMPLIFIED, ID_LANG_TRADITIONAL, ID_LANG_ARABIC}) {
        frame_->OnCommand(command);
        for (const QSize size : {QSize(900, 600), QSize(800, 520)}) {
            SCOPED_TRACE(Lang(text::kEnglish).toStdString() + " " + std::to_string(size.width()));
            frame_->resize(size);
            // The language's font reaches the panes through posted events, and the panes are
            // shared out again once it has: wait for both (slower builds take longer).
            static_cast<void>(QTest::qWaitFor(
                [this] {
                    // A status label settles once it uses the application's font families and is
                    // wide enough for its text. The wait's result is discarded; the checks below
                    // report whatever is still wrong.
                    for (QLabel* pane : frame_->statusBar()->findChildren<QLabel*>()) {
                        if (pane->font().families() != QApplication::font().families() ||
                            pane->contentsRect().width() <
                                pane->fontMetrics().horizontalAdvance(pane->text())) {
                            return false;
                        }
                    }
                    return true;
                },
                5000));
            QTest::qWait(50);
            // Every visible, non-separator toolbar action must have its button shown and at least
            // as wide as the button's size hint.
            for (QAction* action : View()->RecordToolBar()->actions()) {
                if (action->isVisible() && !action->isSeparator()) {
                    QWidget* button = View()->RecordToolBar()->widgetForAction(action);
                    ASSERT_NE(button, nullptr);
                    EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
                    EXPECT_GE(button->width(), button->sizeHint().width())
                        << action->text().toStdString();
                }
            }
            for (QLabel* pane : frame_->statusBar()->findChildren<QLabel*>()) {
                // Empty labels are skipped, since they need no width.
                if (!pane->text().isEmpty()) {
                    EXPECT_GE(pane->contentsRect().width(),
                              pane->fontMetrics().horizontalAdvance(pane->text()))
                        << pane->text().toStdString();
                }
            }
            // The record list, its scroll bars included, lies wholly inside the window's page area.
            QWidget* list = View()->Pane(1)->List();
            // Both rectangles are mapped into View() coordinates, so the list can be tested
            // against View()->rect(). The list must also share its left and right edges with the
            // player.
            const QRect listRect(list->mapTo(View(), QPoint(0, 0)), list->size());
            const QRect player(View()->PlayerPane()->Widget()->mapTo(View(), QPoint(0, 0)),
                               View()->PlayerPane()->Widget()->size());
            EXPECT_TRUE(View()->rect().contains(listRect)) << RectText(listRect);
            EXPECT_EQ(listRect.left(), player.left()) << RectText(listRect) << RectText(player);
            EXPECT_EQ(listRect.right(), player.right()) << RectText(listRect) << RectText(player);
            QTreeWidget* tree = View()->TreePane()->Tree();
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                int depth = 1;  // the root is decorated too
                for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
                    ++depth;
                }
                // The width needed is depth times indentation, plus the icon width, plus 8, plus
                // the text's advance. For a top-level item with indentation 20, an icon of 16 and
                // text of 100, that is 20 + 16 + 8 + 100 = 144, which must fit in the viewport.
                const int needed = depth * tree->indentation() + tree->iconSize().width() + 8 +
                                   tree->fontMetrics().horizontalAdvance((*it)->text(0));
                EXPECT_LE(needed, tree->viewport()->width()) << (*it)->text(0).toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace orvix::gui::test
