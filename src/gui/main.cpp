#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/COrvixApp.h"
#include "gui/app/ProcessSetup.h"
#include "gui/mpris/MprisService.h"

int main(int argc, char** argv) {
    orvix::gui::PrepareProcessBeforeApplication();
    orvix::gui::COrvixApp app(argc, argv);
    if (!app.InitInstance()) {
        return 0;
    }
    // The desktop's media keys reach the player; a desktop without a session bus goes without.
    if (app.Context() != nullptr && app.Context()->frame != nullptr) {
        orvix::gui::PublishPlayerOnSessionBus(*app.Context()->frame);
    }
    int result = app.exec();
    return app.ExitInstance(result);
}
