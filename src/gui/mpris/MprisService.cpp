/*
 * Registers one host object carrying both MPRIS adaptors at the standard object path, then claims
 * the bus name; a failure at either step undoes what was done and returns false. The host is a
 * child of the pane, and its destruction releases both the name and the path.
 */
#include "gui/mpris/MprisService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <utility>

#include "gui/audio/CPlayerPane.h"
#include "gui/base/BringToFront.h"
#include "gui/mpris/MprisPlayerAdaptor.h"
#include "gui/mpris/MprisRootAdaptor.h"

namespace orvix::gui {

namespace {

const char kServiceName[] = "org.mpris.MediaPlayer2.orvix";
const char kObjectPath[] = "/org/mpris/MediaPlayer2";

}  // namespace

bool PublishPlayerOnSessionBus(CPlayerPane& pane, std::function<void()> raise) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // Adaptors attach to their parent object, so both hang on host, the object that is registered;
    // deleting host deletes them too.
    auto* host = new QObject(&pane);
    new MprisRootAdaptor(host, std::move(raise));
    new MprisPlayerAdaptor(host, pane);
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), host)) {
        delete host;
        return false;
    }
    // If the name is taken, the object is withdrawn again and nothing is left on the bus.
    if (!bus.registerService(QString::fromLatin1(kServiceName))) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        delete host;
        return false;
    }
    // The name goes with the pane, so that a later pane can take it.
    QObject::connect(host, &QObject::destroyed, [] {
        QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(kServiceName));
        QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kObjectPath));
    });
    return true;
}

bool PublishPlayerOnSessionBus(QWidget& mainWindow) {
    // Without a player pane inside the window, nothing is published.
    auto* pane = mainWindow.findChild<CPlayerPane*>();
    if (pane == nullptr) {
        return false;
    }
    QWidget* window = &mainWindow;
    return PublishPlayerOnSessionBus(*pane, [window] { BringToFront(*window); });
}

}  // namespace orvix::gui
