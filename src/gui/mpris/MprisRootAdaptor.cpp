/*
 * Implements the MPRIS root interface: the player's name comes from the Software setting, and
 * Raise calls the function given at construction.
 */
#include "gui/mpris/MprisRootAdaptor.h"

#include <utility>

#include "gui/base/LangText.h"

namespace orvix::gui {

MprisRootAdaptor::MprisRootAdaptor(QObject* parent, std::function<void()> raise)
    : QDBusAbstractAdaptor(parent), raise_(std::move(raise)) {}

QString MprisRootAdaptor::Identity() const {
    const QString name = SettingText("Software");
    // An empty setting falls back to the fixed program name.
    return name.isEmpty() ? QStringLiteral("Orvix Call Manager") : name;
}

void MprisRootAdaptor::Raise() {
    if (raise_) {
        raise_();
    }
}

}  // namespace orvix::gui
