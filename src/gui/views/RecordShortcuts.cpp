/*
 * Maps record commands to their keys and key presses to player actions. One table, kPlayerKeys, is
 * read by both PlayerKeyFor and PlayerKeyText, so changing a key there changes both what the key
 * does and how tooltips write it.
 */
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

namespace {

// These are the seconds moved by the plain arrow keys and by Shift with the arrow keys.
constexpr int kShortSeek = 5;
constexpr int kLongSeek = 30;

// Each key and modifier pair appears once, and in both lookups the first match wins.
constexpr struct {
    PlayerKey key;
    Qt::Key code;
    Qt::KeyboardModifiers modifiers;
} kPlayerKeys[] = {
    {PlayerKey::kPlayPause, Qt::Key_Space, Qt::NoModifier},
    {PlayerKey::kBack, Qt::Key_Left, Qt::NoModifier},
    {PlayerKey::kForward, Qt::Key_Right, Qt::NoModifier},
    {PlayerKey::kBackLong, Qt::Key_Left, Qt::ShiftModifier},
    {PlayerKey::kForwardLong, Qt::Key_Right, Qt::ShiftModifier},
    {PlayerKey::kToStart, Qt::Key_Home, Qt::NoModifier},
    {PlayerKey::kToEnd, Qt::Key_End, Qt::NoModifier},
    {PlayerKey::kPreviousItem, Qt::Key_Up, Qt::ControlModifier},
    {PlayerKey::kNextItem, Qt::Key_Down, Qt::ControlModifier},
    {PlayerKey::kSlower, Qt::Key_BracketLeft, Qt::NoModifier},
    {PlayerKey::kFaster, Qt::Key_BracketRight, Qt::NoModifier},
};

}  // namespace

PlayerKey PlayerKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    // The number pad's arrows, Home and End count as the main ones.
    modifiers &= ~Qt::KeypadModifier;
    for (const auto& k : kPlayerKeys) {
        // Modifiers must match exactly: Shift+Left gives kBackLong, but Ctrl+Left gives kNone.
        if (k.code == key && k.modifiers == modifiers) {
            return k.key;
        }
    }
    return PlayerKey::kNone;
}

int PlayerKeySeekSeconds(PlayerKey key) {
    switch (key) {
        case PlayerKey::kBack:
            return -kShortSeek;
        case PlayerKey::kForward:
            return kShortSeek;
        case PlayerKey::kBackLong:
            return -kLongSeek;
        case PlayerKey::kForwardLong:
            return kLongSeek;
        default:
            return 0;
    }
}

QString PlayerKeyText(PlayerKey key) {
    for (const auto& k : kPlayerKeys) {
        if (k.key == key) {
            return QKeySequence(QKeyCombination(k.modifiers, k.code))
                .toString(QKeySequence::NativeText);
        }
    }
    // kNone, and any key not in the table, gives an empty text.
    return {};
}

}  // namespace orvix::gui
