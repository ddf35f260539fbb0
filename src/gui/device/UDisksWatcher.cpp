/*
 * Subscribes to udisks2's object-manager signals, either on Qt's shared system-bus connection or
 * on a private connection opened to a given address, and turns each signal into Changed, dropping
 * the message. The connection name picks the bus and tells the destructor whether the watcher
 * opened that connection itself.
 */
#include "gui/device/UDisksWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace orvix::gui {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
// Used as the connection name for the system bus; comparing against it tells the two constructors'
// watchers apart.
const QString kSystemBus = QStringLiteral("qt_default_system_bus");

// Asking Qt for the system bus starts its bus thread even when there is no bus to talk to.
bool SystemBusPresent() {
    return qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS") ||
           QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")) ||
           QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

}  // namespace

UDisksWatcher::UDisksWatcher(QObject* parent) : QObject(parent), connectionName_(kSystemBus) {
    if (SystemBusPresent()) {
        Subscribe();
    }
}

UDisksWatcher::UDisksWatcher(const QString& busAddress, QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("orvix-udisks-%1").arg(reinterpret_cast<quintptr>(this))) {
    QDBusConnection::connectToBus(busAddress, connectionName_);
    Subscribe();
}

UDisksWatcher::~UDisksWatcher() {
    // Only the private connection is closed here; the shared system-bus connection is left open.
    if (connectionName_ != kSystemBus) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

void UDisksWatcher::Subscribe() {
    QDBusConnection bus = connectionName_ == kSystemBus ? QDBusConnection::systemBus()
                                                        : QDBusConnection(connectionName_);
    if (!bus.isConnected()) {
        return;
    }
    // Bound to the well-known name, so a udisks2 started later is heard too.
    const bool added =
        bus.connect(kService, kPath, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                    SLOT(OnObjectsChanged(QDBusMessage)));
    const bool removed =
        bus.connect(kService, kPath, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                    SLOT(OnObjectsChanged(QDBusMessage)));
    // False if either subscription failed, even though the other may still deliver Changed.
    connected_ = added && removed;
}

void UDisksWatcher::OnObjectsChanged(const QDBusMessage& /*message*/) {
    emit Changed();
}

}  // namespace orvix::gui
