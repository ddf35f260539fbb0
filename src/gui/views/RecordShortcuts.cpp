#include "gui/views/RecordShortcuts.h"

#include <QAction>

#include "gui/base/CommandIds.h"

namespace orvix::gui {

QList<QKeySequence> RecordCommandShortcuts(int id) {
    switch (id) {
        case ID_PLAY:
            // Return on the main keys, Enter on the number pad.
            return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
        case ID_DELETE:
            return {QKeySequence(Qt::Key_Delete)};
        case ID_REFRESH:
            return {QKeySequence(Qt::Key_F5)};
        case ID_QUERY:
            return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
        default:
            return {};
    }
}

void SetShortcutShown(QAction* action, const QList<QKeySequence>& keys) {
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcuts(keys);
}

}  // namespace orvix::gui
