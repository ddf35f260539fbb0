#include "gui/views/COrvixView.h"

#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "gui/base/CommandIds.h"
#include "gui/support/CPlayerPanePlaceholder.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/CInfoPane.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

class RecordViewTest : public GuiFixture {
protected:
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
    EXPECT_EQ(frame_->StatusText(3), Lang(6));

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
    StartFrame();
    COrvixView* view = View();
    view->resize(900, 600);
    EXPECT_EQ(view->TreePane()->geometry(), QRect(0, 0, 260, 600));
    EXPECT_EQ(view->RecordToolBar()->geometry(), QRect(260, 0, 640, 32));
    EXPECT_EQ(view->Pane(1)->geometry(), QRect(260, 33, 640, 600 - 214));
    EXPECT_EQ(view->PlayerPane()->Widget()->geometry(), QRect(260, 420, 640, 180));
    EXPECT_EQ(view->InfoPane()->geometry(), QRect(260, 0, 640, 599));

    view->resize(900, 200);  // no room for the lists; the player keeps its 180 pixels
    EXPECT_EQ(view->Pane(1)->height(), 0);
    EXPECT_EQ(view->PlayerPane()->Widget()->geometry(), QRect(260, 20, 640, 180));
}

TEST_F(RecordViewTest, DropDownsHoldTheItemsOfTheDeviceType) {
    StartFrame();
    COrvixView* view = View();
    for (int id : {ID_BACKUP, ID_BACKUP_SELECTED, ID_EXPORT_EXCEL, ID_EXPORT_WAV, ID_EMAIL,
                   ID_EMAIL_AS_RECORDED}) {
        view->RegisterCommand(id, [] {});
    }
    auto count = [&](int id) {
        return std::unique_ptr<QMenu>(view->BuildDropDownMenu(id, nullptr))->actions().size();
    };
    EXPECT_EQ(count(ID_EXPORT_EXCEL), 1);
    EXPECT_EQ(count(ID_EMAIL), 1);
    EXPECT_EQ(count(ID_BACKUP), 2);
    EXPECT_EQ(view->BuildDropDownMenu(ID_PLAY, nullptr), nullptr);
    context_->store.devType = 1;
    EXPECT_EQ(count(ID_EXPORT_EXCEL), 2);
    EXPECT_EQ(count(ID_EMAIL), 2);
    EXPECT_EQ(count(ID_BACKUP), 2);
}

TEST_F(RecordViewTest, PlayHandsTheCurrentListOrTheFirstListToThePlayer) {
    const auto card = MakeCard(0, {Entry(2, "111", 1, 9), Entry(4, "222", 2, 9)});
    ListCards({card});
    StartFrame();
    LoadEverything();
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
