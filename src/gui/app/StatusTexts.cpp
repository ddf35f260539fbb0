#include "gui/app/StatusTexts.h"

#include "core/store/RecordCategory.h"
#include "gui/base/LangText.h"

namespace orvix::gui {

QString CategoryStatusText(int paneId, int count, int devType) {
    if (paneId == 0) {
        return SettingText(devType != 0 ? "Device2" : "Device");
    }
    if (paneId >= 1 && paneId <= 10) {
        return QStringLiteral("%1:  %2").arg(Lang(CategoryLabelTextId(paneId))).arg(count);
    }
    if (paneId == 11) {
        return Lang(6);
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
    return QStringLiteral("%1: %2(%3: %4%5, %6: %7%8)")
        .arg(Lang(142), placeLabel, Lang(146), QString::number(shown, 'f', 2), unit, Lang(147),
             QString::number(timeLeft, 'f', 2), Lang(148));
}

}  // namespace orvix::gui
