/*
 * Every message box goes through one function, which either asks an installed answerer or runs a
 * modal QMessageBox and returns the button that was clicked.
 */
#include "gui/base/MessageBoxes.h"

#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"

namespace orvix::gui {

namespace {
MessageAnswerer& Answerer() {
    static MessageAnswerer answerer;
    return answerer;
}
}  // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request) {
    if (Answerer()) {
        return Answerer()(request);
    }
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // exec gives the clicked standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

MessageAnswerer SetMessageAnswererForTesting(MessageAnswerer answerer) {
    MessageAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

void ShowBusyMessage(QWidget* parent) {
    // The answer is ignored, since this message only informs.
    ShowMessage(parent, {QMessageBox::Information, Lang(text::kPleaseWait),
                         Lang(text::kRecordsAreBeingLoadedPlease), QMessageBox::Ok});
}

}  // namespace orvix::gui
