/*
 * Restores a minimized window without dropping its maximized flag, then shows, raises and
 * activates it.
 */
#include "gui/base/BringToFront.h"

#include <QWidget>

namespace orvix::gui {

void BringToFront(QWidget& window) {
    if (window.isMinimized()) {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace orvix::gui
