#include "gui/device/PhoneBookHooks.h"

#include <QPointer>
#include <utility>

#include "gui/device/CPhoneBookPage.h"
#include "gui/views/COrvixView.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

CPhoneBookPage* RegisterPhoneBookPage(COrvixView& view, ViewContext& context) {
    auto* page = new CPhoneBookPage(&view);
    view.SetDevicePage(1, page);
    // The hooks live in the context, which may outlive the view and its page.
    QPointer<CPhoneBookPage> guarded(page);
    RecordStore& store = context.store;

    context.cardDetected = [guarded, &store, previous = std::move(context.cardDetected)](
                               char drive, int devType) {
        if (previous) {
            previous(drive, devType);
        }
        if (guarded == nullptr || devType != 1) {
            return;
        }
        if (auto root = store.CardRoot(drive)) {
            guarded->LoadPhoneBook(*root);
        } else {
            guarded->ClearPhoneBook();
        }
    };
    context.phoneBookPageDisabled = [guarded, previous = std::move(context.phoneBookPageDisabled)] {
        if (previous) {
            previous();
        }
        if (guarded != nullptr) {
            guarded->EnablePage(false);
        }
    };
    // Whatever type is shown now, the page must not keep writing to a card that is gone.
    context.cardRemoved = [guarded, previous = std::move(context.cardRemoved)](int devType) {
        if (previous) {
            previous(devType);
        }
        if (guarded != nullptr) {
            guarded->ClearPhoneBook();
        }
    };
    return page;
}

}  // namespace orvix::gui
