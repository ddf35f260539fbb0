#pragma once
// Puts the player pane on the session bus as org.mpris.MediaPlayer2.orvix, so that the desktop's
// media keys and controls reach it. Without a session bus, or with the name taken, nothing
// happens and nothing is said. UI thread.
#include <functional>

class QWidget;

namespace orvix::gui {

class CPlayerPane;

// True when published; the published object lives as long as `pane`. `raise` brings the
// program's window to the front.
bool PublishPlayerOnSessionBus(CPlayerPane& pane, std::function<void()> raise);
// Publishes the player pane inside `mainWindow`, which Raise brings to the front.
bool PublishPlayerOnSessionBus(QWidget& mainWindow);

}  // namespace orvix::gui
