// A stand-in for udisks2 on a private bus: fake-udisks BUS_ADDRESS owner|stranger
// "owner" takes udisks2's name and announces a file system coming and going, as udisks2 does
// when a card is put in and taken out; "stranger" sends the same signals without the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

using InterfaceMap = QMap<QString, QVariantMap>;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    qDBusRegisterMetaType<InterfaceMap>();
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]),
                                                        QStringLiteral("fake-udisks"));
    if (!bus.isConnected()) {
        return 1;
    }
    if (qstrcmp(argv[2], "owner") == 0 &&
        !bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))) {
        return 1;
    }
    const QString path = QStringLiteral("/org/freedesktop/UDisks2");
    const QString manager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
    const QDBusObjectPath device(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1"));
    const QString filesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

    QDBusMessage added =
        QDBusMessage::createSignal(path, manager, QStringLiteral("InterfacesAdded"));
    added << QVariant::fromValue(device)
          << QVariant::fromValue(InterfaceMap{{filesystem, QVariantMap{}}});
    QDBusMessage removed =
        QDBusMessage::createSignal(path, manager, QStringLiteral("InterfacesRemoved"));
    removed << QVariant::fromValue(device) << QStringList{filesystem};
    if (!bus.send(added) || !bus.send(removed)) {
        return 1;
    }
    // Gives the bus time to take both before the connection goes.
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    return app.exec();
}
