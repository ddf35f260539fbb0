/*
 * Makes the stub its own host with the player's placeholder as its pane, and keeps each status
 * report and each command handler in public fields for tests, a later handler replacing an earlier
 * one for the same id.
 */
#include "gui/support/StubViewContext.h"

#include <memory>
#include <utility>

#include "gui/support/CPlayerPanePlaceholder.h"

namespace orvix::gui {

StubViewContext::StubViewContext() {
    host = this;
    makePlayerPane = [](QWidget* parent) -> std::unique_ptr<IPlayerPane> {
        return std::make_unique<CPlayerPanePlaceholder>(parent);
    };
}

void StubViewContext::ShowCategoryStatus(int paneId, int count) {
    statusPage = paneId;
    statusCount = count;
    statusTotal = -1;
}

void StubViewContext::ShowFilteredStatus(int paneId, int count, int total) {
    statusPage = paneId;
    statusCount = count;
    statusTotal = total;
}

void StubViewContext::RegisterCommand(int id, std::function<void()> handler) {
    commands[id] = std::move(handler);
}

}  // namespace orvix::gui
