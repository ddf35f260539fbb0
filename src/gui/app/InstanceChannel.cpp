/*
 * The running instance listens on a local socket and turns each connection that sends the activate
 * line into one ActivateRequested. A second start uses SendActivate to connect, write, wait and
 * disconnect, each wait bounded by timeoutMs.
 */
#include "gui/app/InstanceChannel.h"

#include <QLocalSocket>

#include "gui/app/SingleInstanceLock.h"

namespace orvix::gui {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
    // UserAccessOption limits connections to the user who owns the socket.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
}

QString InstanceChannel::SocketPath() {
    return SingleInstanceLock::RuntimeFolder() + QStringLiteral("/Palvero Mutex.socket");
}

bool InstanceChannel::Listen(const QString& path) {
    // Clears a socket file left behind, so that listen does not fail on it.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

bool InstanceChannel::SendActivate(const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kActivate);
    // True means only that the bytes were written, not that the receiver acted on them.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void InstanceChannel::OnNewConnection() {
    // Drains every pending connection, since one newConnection can stand for several.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The whole message is a few bytes; anything longer is not ours.
            if (socket->bytesAvailable() < kActivate.size()) {
                return;
            }
            // Only the first bytes are compared, and the socket is closed either way, so a wrong
            // message gets no second try.
            const bool activate = socket->read(kActivate.size()) == kActivate;
            socket->abort();
            socket->deleteLater();
            if (activate) {
                emit ActivateRequested();
            }
        });
    }
}

}  // namespace orvix::gui
