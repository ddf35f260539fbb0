/*
 * Only sets environment variables: disables the sandbox when running as root unless that variable
 * is already set, and appends --disable-gpu to any existing flags once.
 */
#include "gui/app/ProcessSetup.h"

#include <unistd.h>

#include <QByteArray>

namespace orvix::gui {

void PrepareProcessBeforeApplication() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    }
}

}  // namespace orvix::gui
