/*
 * Drives the record view, either in the full frame or alone on the stub context. Its tests check
 * which children each page shows, how the tree follows ShowPane, how the layout splits the client
 * area, what the drop-downs hold for each device type, and which list Play hands the player. The
 * last test checks address parsing on the information pane and uses no fixture.
 */
#include "gui/views/COrvixView.h"

#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/CPlayerPanePlaceholder.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/CInfoPane.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

class RecordViewTest : public GuiFixture {
protected:
    // isVisibleTo goes by the hidden or shown state of the widgets between this one and the view,
    // not by whether the top window is on screen.
    bool Shown(QWidget* w) const { return w->isVisibleTo(View()); }
};

TEST_F(RecordViewTest, PagesShowTheirChildrenAndKeepTheTreeInStep) {
    StartFrame();
    COrvixView* view = View();
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_EQ(view->InfoPane()->Browser(), nullptr);
    EXPECT_EQ(CCategoryTreePane::PaneIdOf(view->TreePane()->Tree()->currentItem()), 1);

    view->TreePane()->SelectPaneNode(0);  // the root: information page and player
    EXPECT_EQ(view->CurrentPage(), 0);
    EXPECT_TRUE(Shown(view->InfoPane()));
    EXPECT_TRUE(Shown(view->PlayerPane()->Widget()));
    EXPECT_FALSE(Shown(view->RecordToolBar()));
    EXPECT_FALSE(Shown(view->ImportToolBar()));
    EXPECT_EQ(frame_->StatusText(3), QStringLiteral("Orvix"));
    EXPECT_NE(view->InfoPane()->Browser(), nullptr);  // made when first shown

    view->TreePane()->SelectPaneNode(11);  // the device page alone
    EXPECT_TRUE(Shown(view->DevicePage()));
    // Device type 0: the recorder's settings.
    EXPECT_EQ(view->DevicePage()->objectName(), QStringLiteral("deviceSettingsPage"));
    EXPECT_FALSE(Shown(view->PlayerPane()->Widget()));
    EXPECT_FALSE(Shown(view->InfoPane()));
    EXPECT_EQ(frame_->StatusText(3), Lang(text::kDeviceManagement));

    // Selecting page 3 first means the next check shows ShowPane(9) moving the tree's current item
    // away from another list page.
    view->TreePane()->SelectPaneNode(3);
    view->ShowPane(9);  // the tree follows
    EXPECT_EQ(CCategoryTreePane::PaneIdOf(view->TreePane()->Tree()->currentItem()), 9);
    EXPECT_TRUE(Shown(view->Pane(9)));
    EXPECT_FALSE(Shown(view->Pane(3)));
    EXPECT_TRUE(Shown(view->RecordToolBar()));

    view->ShowPane(10);
    EXPECT_TRUE(Shown(view->ImportToolBar()));
    EXPECT_FALSE(Shown(view->RecordToolBar()));
}

TEST_F(RecordViewTest, LayoutFollowsTheClientSize) {
    StartView();
    COrvixView* view = View();
    auto inView = [view](QWidget* w) { return QRect(w->mapTo(view, QPoint(0, 0)), w->size()); };
    for (const QSize size : {QSize(900, 600), QSize(1300, 900)}) {
        view->resize(size);
        // Room the window gains goes to the lists: the tree and the player keep their size.
        EXPECT_EQ(inView(view->TreePane()), QRect(0, 0, 260, size.height()));
        const QRect bar = inView(view->RecordToolBar());
        EXPECT_GT(bar.left(), 260);
        EXPECT_EQ(bar.right(), size.width() - 1);
        EXPECT_EQ(bar.top(), 0);
        EXPECT_EQ(bar.height(), 32);
        const QRect list = inView(view->Pane(1));
        const QRect player = inView(view->PlayerPane()->Widget());
        // The bar covers rows 0 to 31, so a list top of 33 leaves row 32 between them; the list
        // also shares the bar's left edge and width.
        EXPECT_EQ(list.top(), 33);
        EXPECT_EQ(list.left(), bar.left());
        EXPECT_EQ(list.width(), bar.width());
        EXPECT_EQ(player.height(), 180);
        // At height 600 the player's 180 rows span 420 to 599, so the list must end above row 420.
        EXPECT_EQ(player.bottom(), size.height() - 1);
        EXPECT_LT(list.bottom(), player.top());
    }
    // Without a toolbar the information page starts at the top.
    view->ShowPane(0);
    const QRect info = inView(view->InfoPane());
    EXPECT_EQ(info.top(), 0);
    EXPECT_LT(info.bottom(), inView(view->PlayerPane()->Widget()).top());
}

TEST_F(RecordViewTest, DropDownsHoldTheItemsOfTheDeviceType) {
    StartView();
    COrvixView* view = View();
    for (int id : {ID_BACKUP, ID_BACKUP_SELECTED, ID_EXPORT_EXCEL, ID_EXPORT_WAV, ID_EMAIL,
                   ID_EMAIL_AS_RECORDED}) {
        view->RegisterCommand(id, [] {});
    }
    auto count = [&](int id) {
        // The unique_ptr takes the returned menu and deletes it once its actions are counted.
        return std::unique_ptr<QMenu>(view->BuildDropDownMenu(id, nullptr))->actions().size();
    };
    // Export to WAV on both device types: an Orvix card's .xtr files play nowhere else.
    EXPECT_EQ(count(ID_EXPORT_EXCEL), 2);
    EXPECT_EQ(count(ID_EMAIL), 1);
    EXPECT_EQ(count(ID_BACKUP), 2);
    // Play has no drop-down: the builder returns null rather than an empty menu.
    EXPECT_EQ(view->BuildDropDownMenu(ID_PLAY, nullptr), nullptr);
    // The argument to ShowBackups is the device type; after switching to type 1 only the email
    // menu changes, from one item to two.
    Context().store.ShowBackups(1);
    EXPECT_EQ(count(ID_EXPORT_EXCEL), 2);
    EXPECT_EQ(count(ID_EMAIL), 2);
    EXPECT_EQ(count(ID_BACKUP), 2);
}

TEST_F(RecordViewTest, PlayHandsTheCurrentListOrTheFirstListToThePlayer) {
    const auto card = MakeCard(0, {Entry(2, "111", 1, 9), Entry(4, "222", 2, 9)});
    ListCards({card});
    StartFrame();
    LoadEverything();
    // StartFrame set makePlayerPane to build the placeholder, so the frame's player casts to it.
    auto* player = dynamic_cast<CPlayerPanePlaceholder*>(View()->PlayerPane());
    ASSERT_NE(player, nullptr);
    View()->ShowPane(2);
    View()->Pane(2)->List()->SetItemSelected(0, true);
    View()->OnCommand(ID_PLAY);
    EXPECT_EQ(player->LastList(), View()->Pane(2)->List());
    ASSERT_NE(player->LastRecord(), nullptr);
    EXPECT_EQ(player->LastRecord()->callType, 4);

    View()->ShowPane(0);  // no list on the information page: the first list plays
    View()->OnCommand(ID_PLAY);
    EXPECT_EQ(player->LastList(), View()->Pane(1)->List());
}

TEST(InfoPaneTest, AddressStartsAtTheFirstHttp) {
    EXPECT_EQ(CInfoPane::AddressFromSetting(QStringLiteral("Site: http://example.com/a")),
              QStringLiteral("http://example.com/a"));
    EXPECT_EQ(CInfoPane::AddressFromSetting(QString()), QString());
    EXPECT_EQ(CInfoPane::AddressFromSetting(QStringLiteral("https://example.com")), QString());
    EXPECT_EQ(CInfoPane::AddressFromSetting(QStringLiteral("www.example.com")), QString());
}

}  // namespace
}  // namespace orvix::gui::test
