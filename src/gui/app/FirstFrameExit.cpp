#include "gui/app/FirstFrameExit.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace orvix::gui {

namespace {

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The paint that reaches the window is still being drawn; the frame is on screen
            // once control is back in the event loop.
            QTimer::singleShot(0, this, [] {
                static constexpr char kLine[] = "first-frame\n";
                [[maybe_unused]] const ssize_t written = ::write(1, kLine, sizeof kLine - 1);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

}  // namespace

void ExitAfterFirstFrameIfAsked(QWidget& window) {
    if (qEnvironmentVariable("ORVIX_EXIT_AFTER_FIRST_FRAME") != QLatin1String("1")) {
        return;
    }
    window.installEventFilter(new FirstPaintWatch(&window));
}

}  // namespace orvix::gui
