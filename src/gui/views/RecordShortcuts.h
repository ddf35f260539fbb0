#pragma once
// The keys of the record commands: Enter plays, Delete deletes, F5 refreshes, Ctrl+Q queries.
// The toolbar buttons carry them, so they act while their toolbar is shown; menus only show them.
// The player's keys act in the player and in the record lists.
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;

namespace orvix::gui {

// The keys of command `id`, the first the one shown; none for other commands.
QList<QKeySequence> RecordCommandShortcuts(int id);

// Shows `keys` beside a menu item without making them a second owner of the keys (which would
// leave both silent as ambiguous): they act only while the menu itself has the focus.
void SetShortcutShown(QAction* action, const QList<QKeySequence>& keys);

enum class PlayerKey {
    kNone,
    kPlayPause,     // Space
    kBack,          // Left: 5 s
    kForward,       // Right
    kBackLong,      // Shift+Left: 30 s
    kForwardLong,   // Shift+Right
    kToStart,       // Home
    kToEnd,         // End
    kPreviousItem,  // Ctrl+Up
    kNextItem,      // Ctrl+Down
    kSlower,        // [
    kFaster,        // ]
};

// The player key a key press means; kNone for any other key or modifier.
PlayerKey PlayerKeyFor(int key, Qt::KeyboardModifiers modifiers);
// The seconds a seek key moves (negative back); 0 for the others.
int PlayerKeySeekSeconds(PlayerKey key);
// The key as the tooltips write it ("Ctrl+Up").
QString PlayerKeyText(PlayerKey key);

}  // namespace orvix::gui
