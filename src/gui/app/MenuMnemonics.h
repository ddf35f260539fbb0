#pragma once
// Access keys of the menus: each menu and item has a fixed letter in every language, so Alt+F
// opens the File menu whatever the texts say. A text holding the letter gets it marked, a text
// without it (Chinese, Arabic) gets "(&F)" after it, as such menus usually read. UI thread.
#include <QChar>
#include <QString>

namespace orvix::gui {

// `text` with `key` as its access key; an '&' already in the text stays a plain '&'.
QString WithMnemonic(const QString& text, QChar key);

// The access keys of the four menus (File, Language, Tools, Help) and of the menu items, by
// command id; a null QChar for an id without one.
QChar MenuTitleKey(int menu);
QChar MenuItemKey(int commandId);

}  // namespace orvix::gui
