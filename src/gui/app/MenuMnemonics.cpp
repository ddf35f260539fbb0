/*
 * Builds Qt menu texts with access-key markers. Any '&' already in the text is doubled so it shows
 * literally. The first letter matching the key, ignoring case, gets the marker; when no letter
 * matches, "(&K)" is appended. The keys come from fixed tables by menu index and command id.
 */
#include "gui/app/MenuMnemonics.h"

#include "gui/base/CommandIds.h"

namespace orvix::gui {

QString WithMnemonic(const QString& text, QChar key) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (key.isNull()) {
        return escaped;
    }
    // Only a letter of the word itself is marked; "&&" from the escaping is skipped over.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (escaped[i].toUpper() == key.toUpper()) {
            escaped.insert(i, QLatin1Char('&'));
            return escaped;
        }
    }
    // For example, "Datei" with key 'f' has no F and becomes "Datei(&F)".
    return escaped + QStringLiteral("(&") + key.toUpper() + QLatin1Char(')');
}

QChar MenuTitleKey(int menu) {
    static constexpr char kKeys[] = {'F', 'L', 'T', 'H'};
    // Any index outside 0..3 gives a null QChar, and WithMnemonic then returns the text unmarked.
    return menu >= 0 && menu < 4 ? QChar(QLatin1Char(kKeys[menu])) : QChar();
}

QChar MenuItemKey(int commandId) {
    // Unique within each menu.
    switch (commandId) {
        case ID_APP_EXIT:
            return QLatin1Char('X');
        case ID_APP_ABOUT:
            return QLatin1Char('A');
        case ID_LANG_SIMPLIFIED:
            return QLatin1Char('S');
        case ID_LANG_TRADITIONAL:
            return QLatin1Char('T');
        case ID_LANG_ENGLISH:
            return QLatin1Char('E');
        case ID_LANG_ARABIC:
            return QLatin1Char('A');
        case ID_SYNC_RECORDS:
            return QLatin1Char('S');
        case ID_REPAIR_DATABASE:
            return QLatin1Char('R');
        case ID_SHOW_CARD:
            return QLatin1Char('C');
        case ID_SHOW_BACKUP_0:
            return QLatin1Char('B');
        case ID_SHOW_BACKUP_1:
            return QLatin1Char('K');
        case ID_AUTO_BACKUP:
            return QLatin1Char('U');
        case ID_BACKUP_FOLDER:
            return QLatin1Char('F');
        default:
            return {};
    }
}

}  // namespace orvix::gui
