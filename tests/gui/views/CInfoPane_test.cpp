#include "gui/views/CInfoPane.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orvix::gui::test {
namespace {

// The browser comes from a module found at run time: a build with it must find it, not fall
// back to the link without a word.
TEST(InfoPageTest, ShowingThePageMakesTheBrowserOnce) {
    CInfoPane pane;
    pane.resize(300, 200);
    EXPECT_EQ(pane.Browser(), nullptr);
    pane.show();
    QWidget* browser = pane.Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->objectName(), QStringLiteral("1004"));
    EXPECT_EQ(browser->geometry(), QRect(1, 1, 298, 198));
#ifdef ORVIX_HAVE_WEBENGINE
    EXPECT_TRUE(browser->inherits("QWebEngineView"));
#else
    EXPECT_NE(qobject_cast<QLabel*>(browser), nullptr);
#endif
    pane.hide();
    pane.show();
    EXPECT_EQ(pane.Browser(), browser);
}

}  // namespace
}  // namespace orvix::gui::test
