#pragma once
// Language texts and settings as Qt strings, and the look that goes with a language (font,
// writing direction). UI thread for the functions that touch the application; the text
// functions may be called from any thread.
#include <QString>

namespace orvix::gui {

QString Lang(int id);                  // GetLangString
QString SettingText(const char* key);  // GetSettingString

// Applies the current language's font and direction (Arabic mirrors every window).
void ApplyLanguageLook();

}  // namespace orvix::gui
