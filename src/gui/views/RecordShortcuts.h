#pragma once
// The keys of the record commands: Enter plays, Delete deletes, F5 refreshes, Ctrl+Q queries.
// The toolbar buttons carry them, so they act while their toolbar is shown; menus only show them.
#include <QKeySequence>
#include <QList>

class QAction;

namespace orvix::gui {

// The keys of command `id`, the first the one shown; none for other commands.
QList<QKeySequence> RecordCommandShortcuts(int id);

// Shows `keys` beside a menu item without making them a second owner of the keys (which would
// leave both silent as ambiguous): they act only while the menu itself has the focus.
void SetShortcutShown(QAction* action, const QList<QKeySequence>& keys);

}  // namespace orvix::gui
