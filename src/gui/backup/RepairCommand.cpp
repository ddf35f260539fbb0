/*
 * Registers the repair command with the host; each call runs a new modal repair window on the
 * stack, whose destruction waits for any repair.
 */
#include "gui/backup/RepairCommand.h"

#include "gui/backup/CRepairDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

void RegisterRepairCommand(COrvixView& view, ViewContext& context) {
    context.host->RegisterCommand(ID_REPAIR_DATABASE, [&view] {
        CRepairDlg repair(view.window());
        repair.exec();
    });
}

}  // namespace orvix::gui
