#include "gui/views/CInfoPane.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

class InfoPageTest : public GuiFixture {};

// The browser comes from a module found at run time: a build with it must find it, not fall
// back to the link without a word.
TEST_F(InfoPageTest, ShowingThePageMakesTheBrowserOnce) {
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

#ifdef ORVIX_HAVE_WEBENGINE
// The browser's module loads after the application object has started: the page must still load.
TEST_F(InfoPageTest, BrowserLoadsTheAddressOfTheWebSetting) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
            client->readAll();
            client->write(
                "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                "<html><body>Orvix</body></html>");
            client->disconnectFromHost();
        });
    });
    WriteSettings({"Web=Support: http://127.0.0.1:" + std::to_string(server.serverPort()) + "/"});
#if defined(__SANITIZE_ADDRESS__)
    // Chromium's own code fails AddressSanitizer's new/delete size check as a page closes, so
    // the page is loaded in a second run of this test with that one check off.
    if (qEnvironmentVariableIsEmpty("ORVIX_BROWSER_RUN")) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVIX_BROWSER_RUN"), QStringLiteral("1"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":new_delete_type_mismatch=0"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(
            QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--gtest_filter=InfoPageTest.BrowserLoadsTheAddressOfTheWebSetting")});
        ASSERT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        return;
    }
#endif

    CInfoPane pane;
    pane.resize(300, 200);
    pane.show();
    ASSERT_NE(pane.Browser(), nullptr);
    QSignalSpy finished(pane.Browser(), SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(finished.isValid());
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
}
#endif

}  // namespace
}  // namespace orvix::gui::test
