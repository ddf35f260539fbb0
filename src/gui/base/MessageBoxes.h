#pragma once
// Every message box of the program goes through here: text and caption are language texts, the
// icon and buttons say what kind of message it is. Tests install an answerer that records the
// message and answers it instead of a modal box. UI thread only.
#include <QMessageBox>
#include <functional>

namespace orvix::gui {

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

using MessageAnswerer = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request);

// Installs `answerer` (empty: real boxes again); returns the previous one.
MessageAnswerer SetMessageAnswererForTesting(MessageAnswerer answerer);

// The busy rule's message: text 159, caption 160, information icon.
void ShowBusyMessage(QWidget* parent);

}  // namespace orvix::gui
