#pragma once
// Puts a top-level window in front of the others and gives it the keyboard, out of the taskbar
// when minimized, keeping a maximized window maximized. UI thread.
class QWidget;

namespace orvix::gui {

void BringToFront(QWidget& window);

}  // namespace orvix::gui
