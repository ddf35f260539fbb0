#include "gui/base/LangText.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

#include "core/settings/Settings.h"

namespace orvix::gui {

QString Lang(int id) {
    return QString::fromStdString(GetLangString(id));
}

QString SettingText(const char* key) {
    return QString::fromStdString(GetSettingString(key));
}

void ApplyLanguageLook() {
    const int language = CurrentLanguage();
    // Without a Chinese locale Qt picks Japanese glyph shapes from the CJK font; name the
    // Chinese variant that matches the language, and keep it as fallback for names elsewhere.
    QStringList families;
    switch (language) {
        case kSimplified:
            families = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
            break;
        case kTraditional:
            families = {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans")};
            break;
        default:
            families = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
            break;
    }
    QFont font = QApplication::font();
    font.setFamilies(families);
    QApplication::setFont(font);
    QApplication::setLayoutDirection(language == kArabic ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace orvix::gui
