#include "gui/app/StatusTexts.h"

#include "core/platform/Language.h"
#include "core/store/RecordCategory.h"
#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"

namespace orvix::gui {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

// A figure with its unit as one run. In a right-to-left line a figure next to a letter unit is
// ordered with its neighbours and can run into them ("GB3.50", "256.00ساعة"): the unit gets a
// blank and both are isolated, the run's direction taken from the unit (a Latin "GB" follows the
// figure on its right, an Arabic unit reads before it from the right).
QString Figure(const QString& number, const QString& unit) {
    if (CurrentLanguage() != kArabic) {
        return number + unit;
    }
    QString run = number;
    if (!unit.isEmpty()) {
        run += QLatin1Char(' ') + unit;
    }
    return kFirstStrongIsolate + run + kPopDirectionalIsolate;
}

}  // namespace

QString CategoryStatusText(int paneId, int count, int devType, std::optional<int> total) {
    if (paneId == 0) {
        return SettingText(devType != 0 ? "Device2" : "Device");
    }
    if (paneId >= 1 && paneId <= 10) {
        QString figure = QString::number(count);
        if (total) {
            figure += QStringLiteral(" / ") + QString::number(*total);
        }
        return QStringLiteral("%1:  %2").arg(Lang(CategoryLabelTextId(paneId)),
                                             Figure(figure, QString()));
    }
    if (paneId == 11) {
        return Lang(text::kDeviceManagement);
    }
    if (paneId == 12) {
        return Lang(text::kStatistics);
    }
    return {};
}

QString DiskStatusText(bool showingBackup, std::optional<uint64_t> freeBytes, int devType) {
    const QString placeLabel = Lang(showingBackup ? 144 : 143);
    const double freeMb = freeBytes ? static_cast<double>(*freeBytes >> 20) : 0.0;
    double shown = freeMb;
    QString unit = QStringLiteral("MB");
    if (freeMb >= 1048576.0) {
        shown = freeMb / 1048576.0;
        unit = QStringLiteral("TB");
    } else if (freeMb >= 1024.0) {
        shown = freeMb / 1024.0;
        unit = QStringLiteral("GB");
    }
    const double timeLeft = freeMb / (devType == 1 ? 5.625 : 14.0);
    return QStringLiteral("%1: %2(%3: %4, %5: %6)")
        .arg(Lang(text::kStorage), placeLabel, Lang(text::kFreeSpace),
             Figure(QString::number(shown, 'f', 2), unit), Lang(text::kRecordingTimeLeft),
             Figure(QString::number(timeLeft, 'f', 2), Lang(text::kH)));
}

}  // namespace orvix::gui
