/*
 * Tests the single-instance handoff. InstanceChannel listens on a local socket at SocketPath and
 * raises ActivateRequested only for the message that SendActivate sends. The socket must be
 * readable and writable by its owner alone, and a socket file left by a killed process must be
 * replaced rather than waited on. The process tests start the built orvix binary with the
 * offscreen platform and null audio. With the lock held, a second start must activate this process
 * and exit 0, and after a kill a new start must take over both the lock and the socket. A last
 * test checks how BringToFront treats each window state.
 */
#include "gui/app/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cstring>

#include "gui/app/SingleInstanceLock.h"
#include "gui/base/BringToFront.h"
#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

const QString kProgram = QStringLiteral(ORVIX_BIN_DIR "/orvix");

// What a killed instance leaves behind: the socket's file with nobody listening on it.
void LeaveStaleSocket(const QString& path) {
    // Binding creates the socket file. Closing without ever listening leaves that file behind with
    // nobody to accept connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // The size must stay below sun_path's size so that the zeroed address still ends the path with
    // a terminator.
    ASSERT_LT(static_cast<size_t>(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

// The process is parented to owner, so Qt deletes it together with owner.
QProcess* StartProgram(QObject* owner) {
    auto* process = new QProcess(owner);
    process->setProgram(kProgram);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVIX_AUDIO"), QStringLiteral("null"));
    process->setProcessEnvironment(env);
    process->start();
    return process;
}

class InstanceChannelTest : public GuiFixture {
protected:
    QString SocketPath() const { return InstanceChannel::SocketPath(); }
};

TEST_F(InstanceChannelTest, ListenerHearsActivateAndOnlyActivate) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(SocketPath()));
    QSignalSpy activated(&channel, &InstanceChannel::ActivateRequested);

    EXPECT_TRUE(InstanceChannel::SendActivate(SocketPath()));
    EXPECT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.count(), 1);

    // Anything else that reaches the socket raises nothing.
    const QByteArray others[] = {"activ", "activate", "ACTIVATE\n", "hello, world\n", ""};
    for (const QByteArray& message : others) {
        QLocalSocket client;
        client.connectToServer(SocketPath());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(message);
        client.waitForBytesWritten(1000);
        client.disconnectFromServer();
        EXPECT_FALSE(activated.wait(200)) << message.constData();
    }
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(InstanceChannelTest, SocketIsTheOwnersOnly) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(SocketPath()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masking out every owner bit must leave no group or other permission set.
    EXPECT_EQ(QFileInfo(SocketPath()).permissions() & others, QFileDevice::Permissions());
}

TEST_F(InstanceChannelTest, StaleSocketIsReplacedNotWaitedOn) {
    LeaveStaleSocket(SocketPath());
    // A second start that meets only the leftover gives up at once rather than hanging.
    EXPECT_FALSE(InstanceChannel::SendActivate(SocketPath()));

    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(SocketPath()));
    QSignalSpy activated(&channel, &InstanceChannel::ActivateRequested);
    EXPECT_TRUE(InstanceChannel::SendActivate(SocketPath()));
    EXPECT_TRUE(activated.wait(5000));
}

TEST_F(InstanceChannelTest, SecondStartOfTheProgramActivatesTheFirstAndEnds) {
    if (!QFile::exists(kProgram)) {
        GTEST_SKIP() << "the program is not built";
    }
    // This process plays the running instance.
    SingleInstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire());
    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(SocketPath()));
    QSignalSpy activated(&channel, &InstanceChannel::ActivateRequested);

    // The process is parented to the channel, so it is cleaned up with it.
    QProcess* second = StartProgram(&channel);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The signal may already have arrived while waitForFinished ran, so the count is checked
    // before waiting any longer.
    EXPECT_TRUE(activated.count() == 1 || activated.wait(5000));
    lock.Release();
}

TEST_F(InstanceChannelTest, StartAfterAKilledInstanceTakesOverLockAndSocket) {
    if (!QFile::exists(kProgram)) {
        GTEST_SKIP() << "the program is not built";
    }
    QObject owner;
    QProcess* killed = StartProgram(&owner);
    // The socket file appearing shows the first instance got through start-up before it is killed.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(SocketPath()); }));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(SocketPath()));
    ASSERT_TRUE(QFileInfo::exists(SingleInstanceLock::LockFilePath()));

    QProcess* next = StartProgram(&owner);
    // SendActivate is retried with a 200 ms timeout until the new instance listens on the
    // reclaimed path.
    EXPECT_TRUE(WaitFor([&] { return InstanceChannel::SendActivate(SocketPath(), 200); }));
    EXPECT_EQ(next->state(), QProcess::Running);
    // The instance is ended with terminate so that it can exit normally within ten seconds.
    next->terminate();
    EXPECT_TRUE(next->waitForFinished(10000));
}

TEST(BringToFrontTest, LeavesTheTaskbarKeepingMaximized) {
    struct Case {
        Qt::WindowStates before;
        Qt::WindowStates after;
    };
    // A minimized window must come back to no state, a minimized maximized window must stay
    // maximized, and the WindowActive bit is masked out before the states are compared.
    const Case cases[] = {
        {Qt::WindowNoState, Qt::WindowNoState},
        {Qt::WindowMinimized, Qt::WindowNoState},
        {Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(200, 100);
        window.setWindowState(c.before);
        window.show();
        BringToFront(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.after) << int(c.before);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << int(c.before);
    }
}

}  // namespace
}  // namespace orvix::gui::test
