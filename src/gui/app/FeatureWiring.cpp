/*
 * Calls each feature's install or register function once, in a fixed order, handing it the view
 * and the shared context.
 */
#include "gui/app/FeatureWiring.h"

#include "gui/app/AppContext.h"
#include "gui/audio/ExportWavCommand.h"
#include "gui/backup/BackupCommands.h"
#include "gui/backup/ImportCommands.h"
#include "gui/backup/RepairCommand.h"
#include "gui/device/CDeviceSettingsPage.h"
#include "gui/device/PhoneBookHooks.h"
#include "gui/export/ContactNames.h"
#include "gui/export/ExcelExport.h"
#include "gui/export/MailSend.h"
#include "gui/stats/CStatsPage.h"
#include "gui/views/COrvixView.h"

namespace orvix::gui {

void WireFeatures(COrvixView& view, AppContext& context) {
    InstallStatsPage(view, context);
    // The device page also receives the context's device object dereferenced, so that object must
    // exist before this call.
    InstallDeviceSettingsPage(view, context, *context.device);
    RegisterRepairCommand(view, context);
    RegisterBackupCommands(view, context);
    RegisterExportWavCommand(view);
    RegisterImportCommands(view, context);
    RegisterMailCommands(view, context);
    RegisterExcelExport(view, context);
    RegisterPhoneBookPage(view, context);
    RegisterContactNamesCommand(view, context);
}

}  // namespace orvix::gui
