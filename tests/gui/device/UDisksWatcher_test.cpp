#include "gui/device/UDisksWatcher.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace orvix::gui::test {
namespace {

// A private message bus for the test, standing in for the system bus udisks2 lives on.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        if (process_.waitForReadyRead(5000)) {
            address_ = QString::fromUtf8(process_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& Address() const { return address_; }

    // Runs the stand-in for udisks2 on this bus to its end.
    bool RunFakeUDisks(const char* role) {
        QProcess fake;
        fake.start(QStringLiteral(ORVIX_BIN_DIR "/fake-udisks"), {address_, QLatin1String(role)});
        return fake.waitForFinished(10000) && fake.exitCode() == 0;
    }

private:
    QProcess process_;
    QString address_;
};

TEST(UDisksWatcherTest, ReportsDrivesComingAndGoingAndOnlyFromUDisks) {
    PrivateBus bus;
    if (bus.Address().isEmpty()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    UDisksWatcher watcher(bus.Address(), nullptr);
    ASSERT_TRUE(watcher.Connected());
    QSignalSpy changes(&watcher, &UDisksWatcher::Changed);

    // The same signals from a program that is not udisks2 are not a drive.
    ASSERT_TRUE(bus.RunFakeUDisks("stranger"));
    QTest::qWait(200);
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(bus.RunFakeUDisks("owner"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }, 5000)) << changes.count();
}

TEST(UDisksWatcherTest, WithoutABusItStaysSilent) {
    UDisksWatcher watcher(QStringLiteral("unix:path=/nonexistent/orvix-bus"), nullptr);
    EXPECT_FALSE(watcher.Connected());
}

}  // namespace
}  // namespace orvix::gui::test
