#include "gui/app/COrvixApp.h"
#include "gui/app/ProcessSetup.h"

int main(int argc, char** argv) {
    orvix::gui::PrepareProcessBeforeApplication();
    orvix::gui::COrvixApp app(argc, argv);
    if (!app.InitInstance()) {
        return 0;
    }
    int result = app.exec();
    return app.ExitInstance(result);
}
